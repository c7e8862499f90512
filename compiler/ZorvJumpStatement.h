#pragma once

#include "ZorvStatement.h"

// goto label; continue; break; return [value]; (codes 278 to 281)
class ZorvJumpStatement : public ZorvStatement
{
public:
    ZorvJumpStatement(int code, ZorvNode *target, const zorv::location &loc = noLocation());
    ~ZorvJumpStatement() override;

    unsigned type() const override { return ZorvNodeKind::JumpStatement; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    int code;
    // The goto label (a ZorvIdentifier) or the returned value; null otherwise.
    ZorvNode *target;
};
