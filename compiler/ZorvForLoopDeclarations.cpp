/*
 * Holds the declarations of a for loop's init clause and runs each stage over them in list order.
 * Preprocessing and compiling stop at the first declaration that fails and report this node as the
 * context. A missing list counts as success in both.
 */
#include "ZorvForLoopDeclarations.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"

ZorvForLoopDeclarations::ZorvForLoopDeclarations(ZorvDeclarationList *declarations, const zorv::location &loc)
    : ZorvStatement(loc), declarations(declarations)
{
}

ZorvForLoopDeclarations::~ZorvForLoopDeclarations()
{
    releaseList(declarations);
}

std::string ZorvForLoopDeclarations::toString() const
{
    // A missing list prints as declarations@-1, which keeps it apart from an empty one,
    // declarations@0.
    const long long count = declarations ? static_cast<long long>(declarations->size()) : -1;
    return "declarations@" + std::to_string(count);
}

void ZorvForLoopDeclarations::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("ForLoopDeclarations", indent, depth, out, [&] {
        if (declarations) {
            for (const ZorvNode *declaration : *declarations)
                dumpChild(declaration, indent, depth + 1, out);
        }
    });
}

bool ZorvForLoopDeclarations::preprocess(zorv::CodeGenerator &generator,
                                         const std::vector<zorv::LineMapEntry> &lineMap)
{
    if (declarations) {
        for (ZorvNode *declaration : *declarations) {
            if (!zorv::pass::preprocessChild(declaration, generator, lineMap))
                return zorv::pass::whileCompiling(*this);
        }
    }
    // Reached with a missing list too, so the node's own location is remapped even when there is
    // nothing to preprocess.
    zorv::pass::remapLocation(*this, lineMap);
    return true;
}

bool ZorvForLoopDeclarations::compile(zorv::CodeGenerator &generator, std::ostream &out)
{
    return doCompile(generator, out);
}

bool ZorvForLoopDeclarations::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    if (!declarations)
        return true;
    for (ZorvNode *declaration : *declarations) {
        // Null entries are skipped; after a failure the later declarations are not compiled.
        if (declaration && !declaration->compile(generator, out))
            return zorv::pass::whileCompiling(*this);
    }
    return true;
}
