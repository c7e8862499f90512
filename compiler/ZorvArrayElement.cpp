#include "ZorvArrayElement.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"
#include "ZorvIdentifier.h"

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

bool ZorvArrayElement::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    if (!preprocessChild(array, generator, lineMap) || !preprocessChild(index, generator, lineMap))
        return false;
    substitute(index);
    if (array) {
        if (!dynamic_cast<ZorvIdentifier *>(array)) {
            error("%s: identifier expected, but %s received\n", locationString().c_str(), array->toString().c_str());
            return false;
        }
        if (!requirePlainName(*this, array))
            return false;
    }
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvArrayElement::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    return zorv::pass::compileArrayElement(*this, false, generator, out);
}
