/*
 * Prints a 32-bit constant, reports it as foldable and loads it into EAX. The value comes from the
 * constructor or from a parse method, and valid records whether one of them supplied it.
 */
#include "ZorvInteger.h"
#include "CodeGenerator.h"
#include "InstructionSet.h"

#include <sstream>

ZorvInteger::ZorvInteger(const zorv::location &loc)
    : ZorvExpression(loc)
{
}

ZorvInteger::ZorvInteger(uint32_t value, const zorv::location &loc)
    : ZorvExpression(loc), value(value), valid(true)
{
}

std::string ZorvInteger::toString() const
{
    std::ostringstream text;
    // std::hex adds no prefix, so the 0x is literal text: 255 gives Constant(255, 0xff).
    text << "Constant(" << value << ", 0x" << std::hex << value << ")";
    return text.str();
}

void ZorvInteger::dumpXml(int indent, int depth, std::ostream &out) const
{
    writeXmlIndent(indent, depth, out);
    out << "<Integer ";
    writeXmlAttributes(out);
    out << " value=\"" << value << "\" />\n";
}

bool ZorvInteger::isConstant(const zorv::SymbolQueries &) const
{
    return true;
}

uint32_t ZorvInteger::constantValue(const zorv::SymbolQueries &) const
{
    return value;
}

bool ZorvInteger::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    // valid stays false until a conversion succeeds, so no load is emitted for a constant that
    // never got its value.
    if (!valid) {
        printError("%s: invalid integer constant\n", locationString().c_str());
        return false;
    }
    generator.emitSto(zorv::isa::EAX, value, out);
    return true;
}
