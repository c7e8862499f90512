#include "ZorvForLoop.h"

ZorvForLoop::ZorvForLoop(ZorvNode *init, ZorvNode *condition, ZorvNode *step, ZorvNode *body,
                         const zorv::location &loc)
    : ZorvLoopStatement(loc), init(init), condition(condition), step(step), body(body)
{
}

ZorvForLoop::~ZorvForLoop()
{
    release(init);
    release(condition);
    release(step);
    release(body);
}

std::string ZorvForLoop::toString() const
{
    return "for(<" + textOf(init) + ">;<" + textOf(condition) + ">;<" + textOf(step) + ">){<" + textOf(body)
        + ">}";
}

void ZorvForLoop::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("For", indent, depth, out, [&] {
        writeXmlIndent(indent, depth + 1, out);
        out << "<Header>\n";
        dumpChild(init, indent, depth + 2, out);
        dumpChild(condition, indent, depth + 2, out);
        dumpChild(step, indent, depth + 2, out);
        writeXmlIndent(indent, depth + 1, out);
        out << "</Header>\n";
        dumpChild(body, indent, depth + 1, out);
    });
}

bool ZorvForLoop::compile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("for loop");
}

bool ZorvForLoop::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return false;
}
