/*
 * Implements the statement that removes a macro definition. All its work happens in preprocess,
 * which erases the key from the generator's defines, so both compile methods just report success
 * and emit nothing.
 */
#include "ZorvUndefine.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"

ZorvUndefine::ZorvUndefine(const std::string &key, const zorv::location &loc)
    : ZorvStatement(loc), key(key)
{
}

std::string ZorvUndefine::toString() const
{
    return "undef:" + key;
}

void ZorvUndefine::dumpXml(int indent, int depth, std::ostream &out) const
{
    writeXmlIndent(indent, depth, out);
    out << "<Undef ";
    writeXmlAttributes(out);
    out << " key=\"" << key << "\" />\n";
}

bool ZorvUndefine::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    // The order of preprocessing matters: the key is gone for whatever is preprocessed after this
    // node.
    generator.defines().erase(key);
    zorv::pass::remapLocation(*this, lineMap);
    return true;
}

bool ZorvUndefine::compile(zorv::CodeGenerator &, std::ostream &)
{
    return true;
}

bool ZorvUndefine::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return true;
}
