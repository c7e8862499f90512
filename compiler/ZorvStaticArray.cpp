/*
 * Turns an array declaration into a list of 32-bit values and hands it to the generator under the
 * array's name. doCompile() checks the name first, then converts the members one by one, and
 * defines the array after the last one has passed, so a bad member leaves the array undefined. The
 * first member decides whether this is a string array or a number array, and the rest must agree
 * with it. String members are stored as addresses, the others as plain numbers.
 */
#include "ZorvStaticArray.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"
#include "ZorvConstantExpression.h"
#include "ZorvInteger.h"
#include "ZorvLiteral.h"
#include "ZorvPeriphRegister.h"
#include "ZorvStaticSizeof.h"

#include "ZorvIdentifier.h"

ZorvStaticArray::ZorvStaticArray(ZorvIdentifier *name, ZorvExpressionList *members, const zorv::location &loc)
    : ZorvBaseDeclaration(loc), name(name), members(members)
{
}

ZorvStaticArray::~ZorvStaticArray()
{
    // The node owns the name, the list and its members.
    release(name);
    releaseList(members);
}

std::string ZorvStaticArray::toString() const
{
    // A missing list prints as -1, which keeps it apart from an empty one, printed as 0.
    const long long count = members ? static_cast<long long>(members->size()) : -1;
    return "static_array(<" + textOf(name) + ">@" + std::to_string(count) + ")";
}

void ZorvStaticArray::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("StaticArray", indent, depth, out, [&] {
        dumpChild(name, indent, depth + 1, out);
        dumpWrapper("Members", members, indent, depth + 1, out);
    });
}

bool ZorvStaticArray::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    // The name is checked after its own preprocessing and, unlike the members, is not passed to
    // substitute(), since the declaration needs an identifier here.
    if (!preprocessChild(name, generator, lineMap) || !requirePlainName(*this, name))
        return false;
    if (members) {
        // The loop variable is a reference to the list's own slot, so a node put in place of a
        // member ends up in the list.
        for (ZorvNode *&member : *members) {
            if (!preprocessChild(member, generator, lineMap))
                return false;
            substitute(member);
        }
    }
    remapLocation(*this, lineMap);
    return true;
}

// No code of its own: the array lives in the data pool.
bool ZorvStaticArray::compile(zorv::CodeGenerator &generator, std::ostream &out)
{
    return doCompile(generator, out);
}

bool ZorvStaticArray::doCompile(zorv::CodeGenerator &generator, std::ostream &)
{
    using namespace zorv;
    if (!name) {
        printError("%s: identifier expected, but received %s\n", locationString().c_str(), "null");
        return false;
    }
    const std::string &array = name->name;
    // isDeclared() covers global variables, static arrays and locals of the open function, so a
    // second array with the same name is refused here as well.
    if (generator.isDeclared(array) || generator.isFunction(array)) {
        printError("%s: redefinition of %s\n", locationString().c_str(), array.c_str());
        return false;
    }
    if (CodeGenerator::isReservedWord(array) || CodeGenerator::isSpecialFunction(array)
        || CodeGenerator::isBuiltinFunction(array)) {
        printError("%s: cannot declare variable %s - conflicts with a keyword or an internal function\n",
                   locationString().c_str(), array.c_str());
        return false;
    }
    if (!members || members->empty()) {
        printError("%s: cannot declare an empty static const array\n", locationString().c_str());
        return false;
    }
    // Members normally arrive wrapped in a ZorvConstantExpression. The lambda looks through one
    // such layer and returns a bare member unchanged; the result is null for a null member or an
    // empty wrapper.
    const auto elementOf = [](ZorvNode *member) -> ZorvNode * {
        if (auto *constant = dynamic_cast<ZorvConstantExpression *>(member))
            return constant->expression;
        return member;
    };
    // A null first element makes this false; the loop then reports it on its first round.
    const bool literals = dynamic_cast<ZorvLiteral *>(elementOf(members->front())) != nullptr;
    std::vector<uint32_t> values;
    for (ZorvNode *member : *members) {
        ZorvNode *element = elementOf(member);
        // A null member has no location to print, so the declaration's own is used.
        const ZorvNode &at = member ? *member : static_cast<const ZorvNode &>(*this);
        if (!element) {
            printError("%s: internal error - an expression is expected\n", at.locationString().c_str());
            return pass::whileCompiling(*this);
        }
        // Mixing is caught from both sides: [1, "a"] fails here at the second member because the
        // first was a number, while ["a", 1] passes here and fails at the later test.
        if (auto *literal = dynamic_cast<ZorvLiteral *>(element)) {
            if (!literals) {
                printError("%s: tuples are not supported - array elements must be of the same type\n",
                           locationString().c_str());
                return false;
            }
            // The address is kept in the literal node as well as in the list of values.
            literal->address = generator.stringLiteralAddress(literal->value);
            values.push_back(literal->address);
            continue;
        }
        auto *integer = dynamic_cast<ZorvInteger *>(element);
        auto *reg = dynamic_cast<ZorvPeriphRegister *>(element);
        const bool wordSize = dynamic_cast<ZorvStaticSizeof *>(element) != nullptr;
        if (!integer && !reg && !wordSize) {
            printError("%s: array member must be a literal, a peripheral register, or an integer constant\n",
                       locationString().c_str());
            return false;
        }
        if (literals) {
            printError("%s: tuples are not supported - array elements must be of the same type\n",
                       locationString().c_str());
            return false;
        }
        // One of the three kinds is certain by now. With a word size of 4, the members 7 and
        // sizeof(var) give the values 7 and 4.
        if (integer) {
            values.push_back(integer->value);
        } else if (wordSize) {
            values.push_back(generator.wordSize());
        } else {
            const uint32_t address = generator.peripheralRegisterAddress(reg->periphery, reg->registerName);
            // Address 0 is how the generator says that the register or its periphery is unknown.
            if (address == 0) {
                printError("%s: unknown periphery %s or no register %s inside this periphery\n",
                           locationString().c_str(), reg->periphery.c_str(), reg->registerName.c_str());
                return false;
            }
            values.push_back(address);
        }
    }
    std::string message;
    // Both calls take the same list, so the flag alone tells the generator whether the values are
    // string addresses or numbers. On failure the text in message is printed with this node's
    // location.
    const bool defined = literals ? generator.defineStringArray(array, values, message)
                                  : generator.defineNumberArray(array, values, message);
    if (!defined) {
        printError("%s: %s\n", locationString().c_str(), message.c_str());
        return false;
    }
    return true;
}
