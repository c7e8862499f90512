#include "ZorvDoWhileLoop.h"

ZorvDoWhileLoop::ZorvDoWhileLoop(ZorvNode *condition, ZorvNode *body, const zorv::location &loc)
    : ZorvLoopStatement(loc), condition(condition), body(body)
{
}

ZorvDoWhileLoop::~ZorvDoWhileLoop()
{
    release(condition);
    release(body);
}

std::string ZorvDoWhileLoop::toString() const
{
    return "do{<" + textOf(body) + ">}while(<" + textOf(condition) + ">)";
}

void ZorvDoWhileLoop::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("DoWhile", indent, depth, out, [&] {
        dumpChild(body, indent, depth + 1, out);
        dumpChild(condition, indent, depth + 1, out);
    });
}

bool ZorvDoWhileLoop::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("do-while loop");
}
