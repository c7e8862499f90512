/*
 * Compiles a label together with the statement it marks. The label is defined first and the
 * statement's code follows directly, so a goto to the label arrives at that statement. Both
 * children belong to this node, may be null when compiled, and are handled in source order.
 */
#include "ZorvLabelStatement.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"

#include "ZorvLabelIdentifier.h"

ZorvLabelStatement::ZorvLabelStatement(ZorvLabelIdentifier *label, ZorvNode *statement, const zorv::location &loc)
    : ZorvStatement(loc), label(label), statement(statement)
{
}

ZorvLabelStatement::~ZorvLabelStatement()
{
    release(label);
    release(statement);
}

std::string ZorvLabelStatement::toString() const
{
    return "LabelStatement(<" + textOf(label) + ">, <" + textOf(statement) + ">)";
}

void ZorvLabelStatement::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("LabelStatement", indent, depth, out, [&] {
        dumpChild(label, indent, depth + 1, out);
        dumpChild(statement, indent, depth + 1, out);
    });
}

bool ZorvLabelStatement::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    // The || stops at the first failure: if the label fails, the statement is not preprocessed.
    if (!preprocessChild(label, generator, lineMap) || !preprocessChild(statement, generator, lineMap))
        return false;
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvLabelStatement::compile(zorv::CodeGenerator &generator, std::ostream &out)
{
    // No debug range is opened for the pair as a whole; that is left to the children's own
    // compile.
    return doCompile(generator, out);
}

bool ZorvLabelStatement::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    // Tested before either child, so outside a function no label is defined and no code is
    // written.
    if (!generator.inFunction()) {
        printError("%s: a label cannot be declared here\n", locationString().c_str());
        return false;
    }
    if (label && !label->compile(generator, out))
        return zorv::pass::whileCompiling(*this);
    // Without a statement the label simply marks whatever code is emitted next.
    if (statement && !statement->compile(generator, out))
        return zorv::pass::whileCompiling(*this);
    return true;
}
