// Steps shared by the node classes' macro and include pass and compile pass.
#include "ZorvCompileSupport.h"

#include "CodeGenerator.h"
#include "InstructionSet.h"
#include "ZorvArrayElement.h"
#include "ZorvCompoundExpression.h"
#include "ZorvDiagnostics.h"
#include "ZorvIdentifier.h"
#include "ZorvInteger.h"
#include "ZorvLiteral.h"
#include "ZorvNodeNames.h"
#include "ZorvPeriphRegister.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace zorv::pass {

namespace {

void print(const char *kind, const char *colour, const char *format, va_list args)
{
    va_list measure;
    // Measuring consumes an argument list, so it works on a copy and leaves args intact for the
    // second call that writes the text.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A negative length is a formatting error; the message is dropped, as there is no size to
    // allocate.
    if (length < 0)
        return;
    // The measured length leaves out the terminating zero, hence one more byte: a message of 20
    // characters needs 21.
    std::vector<char> text(size_t(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    // The finished text goes through "%s", so a percent sign that came from a script is printed
    // and not read as a format.
    compiler_message("zcc", kind, colour, "%s", text.data());
}

location locationOf(const ZorvNode &node)
{
    // The new node keeps the file name by value; the location only carries
    // it across.
    location loc;
    loc.begin.line = node.bline;
    loc.begin.column = node.bcol;
    loc.end.line = node.eline;
    loc.end.column = node.ecol;
    return loc;
}

} // namespace

void error(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    print("error", kColourError, format, args);
    va_end(args);
}

void warning(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    print("warning", kColourWarning, format, args);
    va_end(args);
}

void copyLocation(ZorvNode &to, const ZorvNode &from)
{
    // The file name goes along with the lines and columns, so a message about the made node points
    // at the script text it came from.
    to.file = from.file;
    to.bline = from.bline;
    to.bcol = from.bcol;
    to.eline = from.eline;
    to.ecol = from.ecol;
}

bool whileCompiling(const ZorvNode &node)
{
    // Called after the failing child has printed its own error. As each enclosing node adds its
    // line on the way out, the messages run from the innermost expression outwards.
    error("%s: while compiling %s\n", node.locationString().c_str(), node.toString().c_str());
    return false;
}

void remapLocation(ZorvNode &node, const LineMap &lineMap)
{
    // Without a map the lines are already final. Columns are left as they are in either case.
    if (lineMap.empty())
        return;
    node.eline = mapLine(node.eline, lineMap);
    node.bline = mapLine(node.bline, lineMap);
}

bool preprocessChild(ZorvNode *child, CodeGenerator &generator, const LineMap &lineMap)
{
    return !child || child->preprocess(generator, lineMap);
}

void substitute(ZorvNode *&child)
{
    // Only a plain identifier has this kind (a label identifier has its own),
    // so the kind alone tells the class.
    if (!child || child->type() != ZorvNodeKind::Identifier)
        return;
    auto *identifier = static_cast<ZorvIdentifier *>(child);
    ZorvNode *replacement = nullptr;
    // Everything the replacement needs is read from the identifier before its release below,
    // including this range and the file name.
    const location loc = locationOf(*identifier);
    switch (identifier->identifierClass) {
    case ZorvIdentifier::ClassInteger: {
        auto *integer = new ZorvInteger(identifier->value, loc);
        // Other steps, such as writtenIndex(), ignore an integer whose valid flag is not set.
        integer->valid = true;
        replacement = integer;
        break;
    }
    case ZorvIdentifier::ClassLiteral: {
        auto *literal = new ZorvLiteral(loc);
        // For this class the identifier's name holds the text of the literal, still escaped.
        literal->unescape(identifier->name);
        replacement = literal;
        break;
    }
    case ZorvIdentifier::ClassPeriphery: {
        const std::string &text = identifier->name;
        // Splits at the first dot: "A.B" gives "A" and "B", and "A.B.C" gives "A" and "B.C".
        // Without a dot, substr(0, npos) takes the whole text and the second part is empty.
        const size_t dot = text.find('.');
        auto *reg = new ZorvPeriphRegister(text.substr(0, dot), dot == std::string::npos ? std::string() : text.substr(dot + 1), loc);
        reg->usage = ZorvPeriphRegister::UsageRead;
        replacement = reg;
        break;
    }
    default:
        // Plain names and arrays stay as they are, and the child pointer is untouched.
        return;
    }
    // The location carried lines and columns only, so the file name is set separately.
    replacement->file = identifier->file;
    // The old node is released and the caller's pointer redirected; a pointer to the identifier
    // kept anywhere else is no longer usable.
    ZorvNode::release(identifier);
    child = replacement;
}

bool requirePlainName(const ZorvNode &owner, const ZorvNode *child)
{
    const auto *identifier = dynamic_cast<const ZorvIdentifier *>(child);
    // An absent child also passes, since the cast of null gives null. An array name does not: only
    // ClassIdentifier is accepted.
    if (!identifier || identifier->identifierClass == ZorvIdentifier::ClassIdentifier)
        return true;
    error("%s: identifier of type <%s> is not allowed here\n", owner.locationString().c_str(),
          identifierClassName(identifier->identifierClass).c_str());
    return false;
}

bool constantShortcut(const ZorvNode &node, CodeGenerator &generator, std::ostream &out)
{
    // False means nothing was emitted, so the caller can go on with its ordinary code.
    // constantValue() is asked only after isConstant() has agreed.
    if (generator.optimizationLevel() == 0 || !node.isConstant(generator))
        return false;
    generator.emitSto(isa::EAX, node.constantValue(generator), out);
    return true;
}

bool isNameClass(const ZorvIdentifier &identifier)
{
    return identifier.identifierClass == ZorvIdentifier::ClassIdentifier
        || identifier.identifierClass == ZorvIdentifier::ClassArray;
}

namespace {

// Steps 1 and 2 of an array element: the index and a name of the right class.
ZorvIdentifier *checkedArrayName(ZorvArrayElement &element)
{
    // Both array compilers start here, so after a non-null result they may use element.index
    // without a check of their own. A failure has already been reported and nothing has been
    // emitted.
    if (!element.index) {
        error("%s: index expression is mandatory here\n", element.locationString().c_str());
        return nullptr;
    }
    auto *identifier = dynamic_cast<ZorvIdentifier *>(element.array);
    if (!identifier) {
        error("%s: identifier expected, but %s received\n", element.locationString().c_str(),
              element.array ? element.array->toString().c_str() : "null");
        return nullptr;
    }
    if (!isNameClass(*identifier)) {
        error("%s: identifier expected, but %s received\n", element.locationString().c_str(),
              identifierClassName(identifier->identifierClass).c_str());
        return nullptr;
    }
    // This changes the tree: a plain name becomes an array name for good, and later steps that
    // test the class see it that way.
    identifier->identifierClass = ZorvIdentifier::ClassArray;
    return identifier;
}

// A constant index as written: an integer, or a list led by one.
bool writtenIndex(const ZorvNode *index, uint32_t &value)
{
    // Only the first expression of a list is looked at. An empty list becomes null, which the cast
    // below turns into "no written index".
    if (const auto *list = dynamic_cast<const ZorvCompoundExpression *>(index))
        index = list->expressions.empty() ? nullptr : list->expressions.front();
    const auto *integer = dynamic_cast<const ZorvInteger *>(index);
    if (!integer || !integer->valid)
        return false;
    value = integer->value;
    return true;
}

// EAX = the variable's value + the index in EAX.
bool addVariableBase(ZorvArrayElement &element, const std::string &name, CodeGenerator &generator, std::ostream &out)
{
    uint8_t reg = 0;
    // Loading the variable overwrites EAX, so the index is parked in a register and added back
    // afterwards.
    if (!generator.copyToNewRegister(reg, isa::EAX, out)) {
        error("%s: too complex code - machine registers pool exhausted\n", element.locationString().c_str());
        return false;
    }
    std::string message;
    if (!generator.loadVariable(name, out, message)) {
        error("%s: %s\n", element.locationString().c_str(), message.c_str());
        return false;
    }
    generator.emitOpRegReg(isa::ADD, isa::EAX, reg, out);
    generator.releaseRegister(reg);
    return true;
}

} // namespace

bool compileArrayElement(ZorvArrayElement &element, bool addressMode, CodeGenerator &generator, std::ostream &out)
{
    ZorvIdentifier *identifier = checkedArrayName(element);
    if (!identifier)
        return false;
    const std::string &name = identifier->name;
    if (generator.isStaticArray(name)) {
        // Refused before the index is compiled, so no code is left behind for an element that
        // cannot be written.
        if (addressMode) {
            error("%s: static arrays are not modifiable\n", element.locationString().c_str());
            return false;
        }
        // Under optimisation a constant index needs no memory access: the element is read from the
        // array now and loaded as a number.
        if (generator.optimizationLevel() != 0 && element.index->isConstant(generator)) {
            generator.emitSto(isa::EAX, generator.arrayElement(name, element.index->constantValue(generator)), out);
            return true;
        }
        uint32_t written = 0;
        // Only a warning, and compilation goes on. With a size of 4, index 3 is quiet and index 4
        // is reported; an index computed at run time is not checked here.
        if (writtenIndex(element.index, written) && written >= generator.arraySize(name))
            warning("%s: array index %u out of bounds\n", element.locationString().c_str(), written);
        if (!element.index->compile(generator, out))
            return whileCompiling(element);
        // Turns the index into the element's address and then reads the word there. With an array
        // address of 256, index 2 gives 2 * 4 + 256 + 1 = 265.
        generator.emitOpRegImm(isa::MULV, isa::EAX, 4, out);
        generator.emitOpRegImm(isa::ADDV, isa::EAX, generator.arrayAddress(name) + 1, out);
        generator.emitRrur(isa::EAX, isa::EAX, out);
        return true;
    }
    // For a variable the index is added to its value unscaled: a value of 1000 and index 2 give
    // 1002. compileArrayElementAddress() multiplies by 4 first and gives 1008.
    if (!element.index->compile(generator, out))
        return whileCompiling(element);
    if (!addVariableBase(element, name, generator, out))
        return false;
    // In address mode EAX already holds the result, and the caller does the access itself.
    if (!addressMode)
        generator.emitRrur(isa::EAX, isa::EAX, out);
    return true;
}

bool compileArrayElementAddress(ZorvArrayElement &element, CodeGenerator &generator, std::ostream &out)
{
    ZorvIdentifier *identifier = checkedArrayName(element);
    if (!identifier)
        return false;
    if (!element.index->compile(generator, out))
        return whileCompiling(element);
    // Scaled before the kinds of array part ways, so static arrays and variables both step by 4.
    // Static arrays are accepted here, unlike in the address mode of compileArrayElement().
    generator.emitOpRegImm(isa::MULV, isa::EAX, 4, out);
    const std::string &name = identifier->name;
    if (generator.isStaticArray(name)) {
        generator.emitOpRegImm(isa::ADDV, isa::EAX, generator.arrayAddress(name) + 1, out);
        return true;
    }
    return addVariableBase(element, name, generator, out);
}

bool compileIdentifierAddress(ZorvIdentifier &identifier, CodeGenerator &generator, std::ostream &out)
{
    const std::string &name = identifier.name;
    // Functions are looked up first, so a name that is a function gives the function's address
    // whatever class the identifier has.
    if (generator.isFunction(name))
        return generator.loadFunctionAddress(name, out);
    if (identifier.identifierClass == ZorvIdentifier::ClassPeriphery) {
        const size_t dot = name.find('.');
        // A temporary node does the work and borrows the identifier's location for its messages.
        // The usage must be set before compile(), as it asks for the register's address instead of
        // its contents.
        ZorvPeriphRegister reg(name.substr(0, dot), dot == std::string::npos ? std::string() : name.substr(dot + 1));
        copyLocation(reg, identifier);
        reg.usage = ZorvPeriphRegister::UsageAddress;
        return reg.compile(generator, out);
    }
    // Identifiers that a macro turned into an integer or a literal stop here, since they name no
    // storage.
    if (!isNameClass(identifier)) {
        error("%s: an identifier of type <%s> cannot be used here\n", identifier.locationString().c_str(),
              identifierClassName(identifier.identifierClass).c_str());
        return false;
    }
    std::string message;
    if (!generator.addressOf(name, identifier.identifierClass == ZorvIdentifier::ClassArray, isa::EAX, out, message)) {
        error("%s: Cannot take address of %s: %s\n", identifier.locationString().c_str(), name.c_str(),
              message.c_str());
        return false;
    }
    return true;
}

bool compileIdentifierDereference(ZorvIdentifier &identifier, CodeGenerator &generator, std::ostream &out)
{
    const std::string &name = identifier.name;
    if (identifier.identifierClass == ZorvIdentifier::ClassPeriphery) {
        const size_t dot = name.find('.');
        ZorvPeriphRegister reg(name.substr(0, dot), dot == std::string::npos ? std::string() : name.substr(dot + 1));
        // Same split and temporary node as in compileIdentifierAddress(), but the usage stays as
        // the constructor set it.
        copyLocation(reg, identifier);
        return reg.compile(generator, out);
    }
    // Checked first so that an undeclared name gets this message; other failures are described by
    // loadDereferenced().
    if (!generator.isDeclared(name)) {
        error("%s: invalid type argument of unary \u2018*\u2019 (have %s)\n", identifier.locationString().c_str(),
              identifier.toString().c_str());
        return false;
    }
    std::string message;
    if (!generator.loadDereferenced(name, out, message)) {
        error("%s: %s\n", identifier.locationString().c_str(), message.c_str());
        return false;
    }
    return true;
}

} // namespace zorv::pass
