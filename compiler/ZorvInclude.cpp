#include "ZorvInclude.h"

ZorvInclude::ZorvInclude(const std::string &text, const zorv::location &loc)
    : ZorvStatement(loc), name(text)
{
    // The scanner hands over the closing delimiter with the name.
    if (!name.empty() && (name.back() == '"' || name.back() == '>')) {
        angleBrackets = name.back() == '>';
        name.pop_back();
    }
}

std::string ZorvInclude::toString() const
{
    return "include:" + name + "@" + (angleBrackets ? "abs" : "rel");
}

void ZorvInclude::dumpXml(int indent, int depth, std::ostream &out) const
{
    writeXmlIndent(indent, depth, out);
    out << "<Include ";
    writeXmlAttributes(out);
    out << " name=\"" << name << "\" relative=\"" << (angleBrackets ? "false" : "true") << "\" />\n";
}

bool ZorvInclude::compile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("include");
}

bool ZorvInclude::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return false;
}
