/*
 * Compiles a braced block by sending its declarations to the generator first and its statements
 * after them. preprocess walks the two parts in the same order, and both passes stop at the first
 * child that fails. The node owns both parts, and compiling skips a part that is null.
 */
#include "ZorvCompoundBlock.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"

#include "ZorvBlock.h"

ZorvCompoundBlock::ZorvCompoundBlock(ZorvDeclarationList *declarations, ZorvBlock *body, const zorv::location &loc)
    : ZorvStatement(loc), declarations(declarations), body(body)
{
}

ZorvCompoundBlock::~ZorvCompoundBlock()
{
    releaseList(declarations);
    release(body);
}

std::string ZorvCompoundBlock::toString() const
{
    // A missing part is shown as -1, so it can be told from an empty one: two declarations without
    // a body give "block@2/-1{...}".
    const long long declarationCount = declarations ? static_cast<long long>(declarations->size()) : -1;
    const long long statementCount = body ? static_cast<long long>(body->statements.size()) : -1;
    return "block@" + std::to_string(declarationCount) + "/" + std::to_string(statementCount) + "{...}";
}

void ZorvCompoundBlock::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("CompoundBlock", indent, depth, out, [&] {
        dumpWrapper("Declarations", declarations, indent, depth + 1, out);
        dumpChild(body, indent, depth + 1, out);
    });
}

bool ZorvCompoundBlock::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    if (declarations) {
        for (ZorvNode *declaration : *declarations) {
            if (!zorv::pass::preprocessChild(declaration, generator, lineMap))
                return false;
        }
    }
    if (!zorv::pass::preprocessChild(body, generator, lineMap))
        return false;
    // Reached only when both parts have passed, so a failed pass leaves this node's own location
    // as it was.
    zorv::pass::remapLocation(*this, lineMap);
    return true;
}

bool ZorvCompoundBlock::compile(zorv::CodeGenerator &generator, std::ostream &out)
{
    return doCompile(generator, out);
}

bool ZorvCompoundBlock::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    const bool inFunction = generator.inFunction();
    // With no statement to use them, the variables of a block inside a function are reported as
    // unused: one warning at the declaration, then one at the block. Compilation goes on
    // afterwards.
    if (inFunction && (!body || body->statements.empty()) && declarations) {
        for (const ZorvNode *declaration : *declarations) {
            if (!declaration)
                continue;
            pass::warning("%s: unused variable %s\n", declaration->locationString().c_str(),
                          declaration->toString().c_str());
            pass::warning("%s: here\n", locationString().c_str());
        }
    }
    generator.beginScope();
    if (declarations) {
        // The body comes later because its statements may use what is declared here.
        for (ZorvNode *declaration : *declarations) {
            if (declaration && !declaration->compile(generator, out))
                return pass::whileCompiling(*this);
        }
    }
    if (body && !body->compile(generator, out))
        return pass::whileCompiling(*this);
    if (inFunction)
        generator.endScope(out);
    return true;
}
