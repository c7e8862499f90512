#include "ZorvFunctionDeclaration.h"

#include "ZorvCompoundBlock.h"
#include "ZorvIdentifier.h"

ZorvFunctionDeclaration::ZorvFunctionDeclaration(ZorvIdentifier *name, ZorvDeclarationList *arguments,
                                                 ZorvCompoundBlock *body, const zorv::location &loc)
    : ZorvStatement(loc), name(name), arguments(arguments), body(body)
{
}

ZorvFunctionDeclaration::~ZorvFunctionDeclaration()
{
    release(name);
    releaseList(arguments);
    release(body);
}

std::string ZorvFunctionDeclaration::toString() const
{
    const size_t argumentCount = arguments ? arguments->size() : 0;
    return "declare <" + textOf(name) + ">(...@" + std::to_string(argumentCount) + "){" + textOf(body) + "}";
}

void ZorvFunctionDeclaration::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("FunctionDeclaration", indent, depth, out, [&] {
        dumpChild(name, indent, depth + 1, out);
        dumpWrapper("Arguments", arguments, indent, depth + 1, out);
        if (body) {
            writeXmlIndent(indent, depth + 1, out);
            out << "<Body>\n";
            dumpChild(body, indent, depth + 2, out);
            writeXmlIndent(indent, depth + 1, out);
            out << "</Body>\n";
        }
    });
}

bool ZorvFunctionDeclaration::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("function declaration");
}
