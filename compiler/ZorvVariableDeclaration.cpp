#include "ZorvVariableDeclaration.h"

#include "ZorvIdentifier.h"
#include "ZorvNodeNames.h"
#include "ZorvTokens.h"

ZorvVariableDeclaration::ZorvVariableDeclaration(ZorvIdentifier *name, ZorvNode *initializer,
                                                 const zorv::location &loc)
    : ZorvBaseDeclaration(loc), name(name), initializer(initializer)
{
}

ZorvVariableDeclaration::~ZorvVariableDeclaration()
{
    release(name);
    release(initializer);
}

std::string ZorvVariableDeclaration::toString() const
{
    return "declare(<" + textOf(name) + "> as <" + textOf(initializer) + ">)";
}

void ZorvVariableDeclaration::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("VariableDeclaration", indent, depth, out, [&] {
        dumpChild(name, indent, depth + 1, out);
        dumpOperator(ZorvToken::Lex_Equals, assignmentOperatorName(ZorvToken::Lex_Equals), indent, depth + 1, out);
        dumpChild(initializer, indent, depth + 1, out);
    });
}

bool ZorvVariableDeclaration::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("variable declaration");
}
