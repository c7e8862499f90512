#include "ZorvLiteral.h"

ZorvLiteral::ZorvLiteral(const zorv::location &loc)
    : ZorvExpression(loc)
{
}

// The stored text is written as a C string: it ends at its first NUL.
std::string ZorvLiteral::toString() const
{
    return "Literal(" + std::string(value.c_str()) + ")";
}

void ZorvLiteral::dumpXml(int indent, int depth, std::ostream &out) const
{
    writeXmlIndent(indent, depth, out);
    out << "<Literal ";
    writeXmlAttributes(out);
    out << " value=" << value.c_str() << " />\n";
}

bool ZorvLiteral::compile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("string literal");
}

bool ZorvLiteral::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return false;
}
