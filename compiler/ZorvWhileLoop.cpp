#include "ZorvWhileLoop.h"

ZorvWhileLoop::ZorvWhileLoop(ZorvNode *condition, ZorvNode *body, const zorv::location &loc)
    : ZorvLoopStatement(loc), condition(condition), body(body)
{
}

ZorvWhileLoop::~ZorvWhileLoop()
{
    release(condition);
    release(body);
}

std::string ZorvWhileLoop::toString() const
{
    return "while(<" + textOf(condition) + ">){<" + textOf(body) + ">}";
}

void ZorvWhileLoop::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("While", indent, depth, out, [&] {
        dumpChild(condition, indent, depth + 1, out);
        dumpChild(body, indent, depth + 1, out);
    });
}

bool ZorvWhileLoop::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("while loop");
}
