#include "ZorvFunctionCall.h"

ZorvFunctionCall::ZorvFunctionCall(ZorvNode *callee, ZorvExpressionList *arguments, const zorv::location &loc)
    : ZorvExpression(loc), callee(callee), arguments(arguments)
{
}

ZorvFunctionCall::~ZorvFunctionCall()
{
    release(callee);
    releaseList(arguments);
}

std::string ZorvFunctionCall::toString() const
{
    std::string text = "call <" + textOf(callee) + "> (";
    if (arguments) {
        for (size_t i = 0; i < arguments->size(); ++i) {
            if (i > 0)
                text += ", ";
            text += "<" + textOf((*arguments)[i]) + ">";
        }
    }
    return text + ")";
}

void ZorvFunctionCall::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("Call", indent, depth, out, [&] {
        dumpChild(callee, indent, depth + 1, out);
        dumpWrapper("Arguments", arguments, indent, depth + 1, out);
    });
}

bool ZorvFunctionCall::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("function call");
}
