#pragma once

#include "ZorvBaseIdentifier.h"

// array[index]
class ZorvArrayElement : public ZorvBaseIdentifier
{
public:
    ZorvArrayElement(ZorvNode *array, ZorvNode *index, const zorv::location &loc = noLocation());
    ~ZorvArrayElement() override;

    unsigned type() const override { return ZorvNodeKind::ArrayElement; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    ZorvNode *array;
    ZorvNode *index;
};
