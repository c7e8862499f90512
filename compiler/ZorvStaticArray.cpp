#include "ZorvStaticArray.h"

#include "ZorvIdentifier.h"

ZorvStaticArray::ZorvStaticArray(ZorvIdentifier *name, ZorvExpressionList *members, const zorv::location &loc)
    : ZorvBaseDeclaration(loc), name(name), members(members)
{
}

ZorvStaticArray::~ZorvStaticArray()
{
    release(name);
    releaseList(members);
}

std::string ZorvStaticArray::toString() const
{
    const long long count = members ? static_cast<long long>(members->size()) : -1;
    return "static_array(<" + textOf(name) + ">@" + std::to_string(count) + ")";
}

void ZorvStaticArray::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("StaticArray", indent, depth, out, [&] {
        dumpChild(name, indent, depth + 1, out);
        dumpWrapper("Members", members, indent, depth + 1, out);
    });
}

bool ZorvStaticArray::compile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("static array");
}

bool ZorvStaticArray::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return false;
}
