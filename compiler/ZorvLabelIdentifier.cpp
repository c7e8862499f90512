/*
 * Turns a label's name into a definition in the generator once the name has been found usable.
 * Preprocessing runs the ordinary identifier step and then insists on a plain name. Compiling
 * rejects reserved words, built-in function names and labels already defined, in that order, and
 * defines the label last.
 */
#include "ZorvLabelIdentifier.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"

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

bool ZorvLabelIdentifier::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    // The && skips the name check when the base step has already failed.
    return ZorvIdentifier::preprocess(generator, lineMap) && zorv::pass::requirePlainName(*this, this);
}

bool ZorvLabelIdentifier::compile(zorv::CodeGenerator &generator, std::ostream &out)
{
    // Goes straight to doCompile, so the label gets no beginNode and endNode bracket of its own.
    return doCompile(generator, out);
}

bool ZorvLabelIdentifier::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    // This check and the next depend on the name alone, while isLabel further down asks what this
    // generator has defined so far.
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
    if (generator.isLabel(name)) {
        // A second label of the same name would silently capture the gotos
        // meant for the first.
        printError("%s: duplicate label %s\n", locationString().c_str(), name.c_str());
        return false;
    }
    return generator.defineLabel(name, out);
}
