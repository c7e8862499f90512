#include "ZorvArrayElement.h"

ZorvArrayElement::ZorvArrayElement(ZorvNode *array, ZorvNode *index, const zorv::location &loc)
    : ZorvBaseIdentifier(loc), array(array), index(index)
{
}

ZorvArrayElement::~ZorvArrayElement()
{
    release(array);
    release(index);
}

std::string ZorvArrayElement::toString() const
{
    return "<" + textOf(index) + " element of " + textOf(array) + ">";
}

void ZorvArrayElement::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("ArrayElement", indent, depth, out, [&] {
        dumpChild(array, indent, depth + 1, out);
        dumpChild(index, indent, depth + 1, out);
    });
}

bool ZorvArrayElement::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("array element");
}
