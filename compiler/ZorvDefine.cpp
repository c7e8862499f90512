/*
 * Registers a macro with the generator during preprocess and emits no code when compiled. The
 * value keeps its quotes, and its first character alone decides whether it counts as a literal.
 */
#include "ZorvDefine.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"

ZorvDefine::ZorvDefine(const std::string &key, const std::string &value, const zorv::location &loc)
    : ZorvStatement(loc), key(key), value(value)
{
}

bool ZorvDefine::isLiteral() const
{
    return !value.empty() && value.front() == '"';
}

std::string ZorvDefine::toString() const
{
    return "define:" + key + "->" + value;
}

void ZorvDefine::dumpXml(int indent, int depth, std::ostream &out) const
{
    // A string value is written without its double quotes.
    std::string text = value;
    if (isLiteral()) {
        text.erase(0, 1);
        // A lone quote is already empty after the erase, and pop_back on an empty string is
        // undefined; "abc" in quotes becomes abc.
        if (value.size() > 1)
            text.pop_back();
    }
    writeXmlIndent(indent, depth, out);
    out << "<Define ";
    writeXmlAttributes(out);
    out << " key=\"" << key << "\" value=\"" << text << "\" literal=\"" << (isLiteral() ? "true" : "false")
        << "\" />\n";
}

bool ZorvDefine::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    std::string message;
    generator.addDefine(key, value, &message);
    // Remapped first so that the warning carries the mapped location. A message from addDefine
    // does not fail the pass.
    zorv::pass::remapLocation(*this, lineMap);
    if (!message.empty())
        zorv::pass::warning("%s: %s\n", locationString().c_str(), message.c_str());
    return true;
}

// Macros are applied by the macro pass; nothing is left to compile.
bool ZorvDefine::compile(zorv::CodeGenerator &, std::ostream &)
{
    return true;
}

bool ZorvDefine::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return true;
}
