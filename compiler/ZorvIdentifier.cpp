/*
 * Resolves a name in two steps. The preprocess pass replaces a macro name by its text and records
 * in identifierClass what that text is, along with the number for an integer macro. The constant
 * queries and doCompile then rely on that class, so they give the macro's meaning only after
 * preprocess has run. Names without a macro keep their class and are looked up in the generator as
 * functions or variables.
 */
#include "ZorvIdentifier.h"
#include "CodeGenerator.h"
#include "InstructionSet.h"
#include "ZorvCompileSupport.h"
#include "ZorvInteger.h"
#include "ZorvPeriphRegister.h"

#include "ZorvNodeNames.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

const char *const reservedWords[] = {"continue", "break", "while", "for", "do", "return", "goto", "in"};

const char *const builtinFunctions[] = {"memcpy", "memcmp", "memset",  "stoi", "sprintf",
                                        "contains", "delay", "sleep",  "timer", "tstop",
                                        "resume",  "halt",  "nop", "__disable_irq", "__enable_irq"};

// The array size is deduced, so a table can grow without a separate count. Matching is exact and
// case-sensitive.
template <size_t N>
bool listed(const char *const (&names)[N], const std::string &name)
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

} // namespace

ZorvIdentifier::ZorvIdentifier(const std::string &name, const zorv::location &loc)
    : ZorvBaseIdentifier(loc), name(name)
{
}

bool ZorvIdentifier::isKeyword() const
{
    return listed(reservedWords, name);
}

bool ZorvIdentifier::isBuiltin() const
{
    return listed(builtinFunctions, name);
}

std::string ZorvIdentifier::toString() const
{
    return "Identifier(" + name + "@" + identifierClassName(identifierClass) + ")";
}

void ZorvIdentifier::dumpXml(int indent, int depth, std::ostream &out) const
{
    writeXmlIndent(indent, depth, out);
    out << "<Identifier ";
    writeXmlAttributes(out);
    out << " name=\"" << name << "\" class=\"" << identifierClassName(identifierClass) << "\" />\n";
}

bool ZorvIdentifier::isConstant(const zorv::SymbolQueries &) const
{
    return identifierClass == ClassInteger;
}

uint32_t ZorvIdentifier::constantValue(const zorv::SymbolQueries &) const
{
    // Meaningful only when isConstant returns true; for other classes the field is not a value of
    // the name.
    return value;
}

bool ZorvIdentifier::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    const auto macro = generator.defines().find(name);
    if (macro != generator.defines().end()) {
        // Replaced once: the new text is not looked up again.
        const std::string text = macro->second;
        // Overwriting the name lets a macro act as an alias: if RUN is defined as start, a call to
        // RUN goes on as a call to start.
        name = text;
        // The length test keeps a lone quote from counting as both ends. Quoted text is tested
        // before the search for a dot, so a string containing one stays a literal.
        if (text.size() > 1 && text.front() == '"' && text.back() == '"') {
            identifierClass = ClassLiteral;
        } else if (text.find('.') == std::string::npos) {
            // Only a text that starts like a number is converted (and its
            // conversion errors reported); a macro naming a function or a
            // variable stays an identifier without an error.
            const unsigned char first = text.empty() ? 0 : static_cast<unsigned char>(text.front());
            const bool numeric = std::isdigit(first) || first == '\'' || first == '-' || first == '+';
            ZorvInteger number;
            if (numeric && number.parseInteger(text, 0)) {
                identifierClass = ClassInteger;
                value = number.value;
            } else {
                // A text that starts like a number but does not convert also ends here and is
                // treated as a plain name.
                identifierClass = ClassIdentifier;
            }
        } else {
            identifierClass = ClassPeriphery;
        }
    }
    // Done for every identifier, whether or not a macro replaced it.
    zorv::pass::remapLocation(*this, lineMap);
    return true;
}

bool ZorvIdentifier::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    // The name tested is the one left by preprocess, so a macro that expands to a reserved word is
    // refused too.
    if (CodeGenerator::isReservedWord(name)) {
        printError("%s: %s is a reserved name (keyword) and cannot be used as an identifier\n",
                   locationString().c_str(), name.c_str());
        return false;
    }
    if (CodeGenerator::isBuiltinFunction(name)) {
        printError("%s: %s is a reserved name (internal function) and cannot be used as an identifier\n",
                   locationString().c_str(), name.c_str());
        return false;
    }
    switch (identifierClass) {
    case ClassInteger:
        // The value of an expression is left in EAX, where callers such as the function call node
        // pick it up.
        generator.emitSto(isa::EAX, value, out);
        return true;
    case ClassLiteral:
        printError("%s: a string literal is not allowed here\n", locationString().c_str());
        return false;
    case ClassPeriphery: {
        pass::warning("%s: implicit peripheral register value aquisition\n", locationString().c_str());
        // The split is at the first dot: UART1.DR gives UART1 and DR. The macro pass assigns this
        // class only to a text with a dot, so the search succeeds.
        const size_t dot = name.find('.');
        ZorvPeriphRegister reg(name.substr(0, dot), name.substr(dot + 1));
        // The temporary register node takes over this node's position, so its messages point to
        // where the name is used.
        reg.file = file;
        reg.bline = bline;
        reg.bcol = bcol;
        reg.eline = eline;
        reg.ecol = ecol;
        return reg.compile(generator, out);
    }
    default:
        break;
    }
    // Functions are tried before variables, so a function name used as a value yields its address.
    if (generator.isFunction(name))
        return generator.loadFunctionAddress(name, out);
    std::string message;
    if (!generator.loadVariable(name, out, message)) {
        printError("%s: %s\n", locationString().c_str(), message.c_str());
        return false;
    }
    return true;
}
