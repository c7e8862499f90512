/*
 * Evaluates a condition and then one of two expressions. If the whole can be folded, doCompile()
 * takes the constant shortcut. Otherwise it lays out condition, branch, true part, jump, false
 * part, jump, writing the jumps with empty targets first and going back to fill them in once the
 * positions are known. The output stream must therefore be seekable.
 */
#include "ZorvTernaryExpression.h"
#include "CodeGenerator.h"
#include "InstructionSet.h"
#include "ZorvCompileSupport.h"

ZorvTernaryExpression::ZorvTernaryExpression(ZorvNode *condition, ZorvNode *ifTrue, ZorvNode *ifFalse,
                                             const zorv::location &loc)
    : ZorvExpression(loc), condition(condition), ifTrue(ifTrue), ifFalse(ifFalse)
{
}

ZorvTernaryExpression::~ZorvTernaryExpression()
{
    release(condition);
    release(ifTrue);
    release(ifFalse);
}

std::string ZorvTernaryExpression::toString() const
{
    return "ternary(<" + textOf(condition) + ">, <" + textOf(ifTrue) + ">, <" + textOf(ifFalse) + ">)";
}

void ZorvTernaryExpression::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("Ternary", indent, depth, out, [&] {
        dumpChild(condition, indent, depth + 1, out);
        dumpChild(ifTrue, indent, depth + 1, out);
        dumpChild(ifFalse, indent, depth + 1, out);
    });
}

const ZorvNode *ZorvTernaryExpression::selectedBranch(const zorv::SymbolQueries &symbols) const
{
    // Any value other than 0 selects the true part: a condition folding to 2 gives ifTrue.
    return foldedValue(condition, symbols) != 0 ? ifTrue : ifFalse;
}

bool ZorvTernaryExpression::isConstant(const zorv::SymbolQueries &symbols) const
{
    // The order matters: selectedBranch() folds the condition, so that must be known to be
    // foldable first. The part not selected may be non-constant.
    return isFoldable(condition, symbols) && isFoldable(selectedBranch(symbols), symbols);
}

uint32_t ZorvTernaryExpression::constantValue(const zorv::SymbolQueries &symbols) const
{
    // Relies on isConstant() having been true, as nothing is checked again here.
    return foldedValue(selectedBranch(symbols), symbols);
}

bool ZorvTernaryExpression::preprocess(zorv::CodeGenerator &generator,
                                       const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    // The addresses of the fields are walked, so a replaced child is stored back in this node.
    for (ZorvNode **child : {&condition, &ifTrue, &ifFalse}) {
        if (!preprocessChild(*child, generator, lineMap))
            return false;
        substitute(*child);
    }
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvTernaryExpression::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    if (pass::constantShortcut(*this, generator, out))
        return true;
    if (!condition || !ifTrue || !ifFalse) {
        printError("%s: ternary operator expects a condition and two expressions\n", locationString().c_str());
        return false;
    }
    // Stream positions serve as jump targets.
    const auto here = [&out] { return uint32_t(std::streamoff(out.tellp())); };
    if (!condition->compile(generator, out))
        return pass::whileCompiling(*this);
    const uint32_t branch = here();
    // Placeholder for the two-way branch. The rewrite below must take up the same number of bytes,
    // or it would run into the true part.
    generator.emitJmp(0, 0, out);
    const uint32_t whenTrue = here();
    if (!ifTrue->compile(generator, out))
        return pass::whileCompiling(*this);
    const uint32_t trueExit = here();
    // Keeps the true part from running on into the false part; its target is filled in later.
    generator.jump(0, out);
    const uint32_t whenFalse = here();
    if (!ifFalse->compile(generator, out))
        return pass::whileCompiling(*this);
    const uint32_t falseExit = here();
    generator.jump(0, out);
    const uint32_t end = here();
    // The jumps are rewritten in place now that every target is known.
    // The jump at the very end goes first: the generator must not take the
    // last instruction for one that ends the code here, since the true
    // branch lands here as well.
    out.seekp(std::streamoff(falseExit));
    generator.jump(end, out);
    out.seekp(std::streamoff(trueExit));
    generator.jump(end, out);
    out.seekp(std::streamoff(branch));
    generator.emitJmp(whenTrue, whenFalse, out);
    // Back to the end, so that the code that follows is appended and does not overwrite the true
    // part.
    out.seekp(std::streamoff(end));
    return true;
}
