/*
 * Declares the identifier that names a label. It keeps its name in ZorvIdentifier and overrides
 * the passes so that compiling it defines a label.
 */
#pragma once

#include "ZorvIdentifier.h"

// The name of a label in a labelled statement.
class ZorvLabelIdentifier : public ZorvIdentifier
{
public:
    explicit ZorvLabelIdentifier(const std::string &name, const zorv::location &loc = noLocation());

    unsigned type() const override { return ZorvNodeKind::LabelIdentifier; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    // Beyond the base step, this fails when the name is not a plain one.
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool compile(zorv::CodeGenerator &generator, std::ostream &out) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;
};
