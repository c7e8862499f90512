#include "ZorvLabelIdentifier.h"

ZorvLabelIdentifier::ZorvLabelIdentifier(const std::string &name, const zorv::location &loc)
    : ZorvIdentifier(name, loc)
{
}

std::string ZorvLabelIdentifier::toString() const
{
    return "Label(" + name + ")";
}

void ZorvLabelIdentifier::dumpXml(int indent, int depth, std::ostream &out) const
{
    writeXmlIndent(indent, depth, out);
    out << "<Label ";
    writeXmlAttributes(out);
    out << " name=\"" << name << "\" />\n";
}

bool ZorvLabelIdentifier::compile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("label");
}

bool ZorvLabelIdentifier::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return false;
}
