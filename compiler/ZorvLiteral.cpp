#include "ZorvLiteral.h"
#include "CodeGenerator.h"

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

// A literal is an argument, an `in` or `sizeof` operand or an array member;
// those nodes read it themselves and never compile it.
bool ZorvLiteral::compile(zorv::CodeGenerator &generator, std::ostream &out)
{
    return doCompile(generator, out);
}

bool ZorvLiteral::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    printError("%s: a string literal is not allowed here\n", locationString().c_str());
    return false;
}
