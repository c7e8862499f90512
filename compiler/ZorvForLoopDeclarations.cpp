#include "ZorvForLoopDeclarations.h"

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

bool ZorvForLoopDeclarations::compile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("for loop declarations");
}

bool ZorvForLoopDeclarations::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return false;
}
