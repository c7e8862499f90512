/*
 * Declares the node that joins a label to the statement behind it. The node owns both and releases
 * them in its destructor.
 */
#pragma once

#include "ZorvStatement.h"

// A forward declaration is enough for the pointers below; releasing the label needs the full type.
class ZorvLabelIdentifier;

// label : statement
class ZorvLabelStatement : public ZorvStatement
{
public:
    ZorvLabelStatement(ZorvLabelIdentifier *label, ZorvNode *statement, const zorv::location &loc = noLocation());
    ~ZorvLabelStatement() override;

    unsigned type() const override { return ZorvNodeKind::LabelStatement; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool compile(zorv::CodeGenerator &generator, std::ostream &out) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    // This and statement may be null; compiling skips a missing one.
    ZorvLabelIdentifier *label;
    ZorvNode *statement;
};
