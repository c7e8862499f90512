#include "ZorvIdentifier.h"

#include "ZorvNodeNames.h"

#include <algorithm>
#include <iterator>

namespace {

const char *const reservedWords[] = {"continue", "break", "while", "for", "do", "return", "goto", "in"};

const char *const builtinFunctions[] = {"memcpy", "memcmp", "memset",  "stoi", "sprintf",
                                        "contains", "delay", "sleep",  "timer", "tstop",
                                        "resume",  "halt",  "nop", "__disable_irq", "__enable_irq"};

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
    return value;
}

bool ZorvIdentifier::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("identifier");
}
