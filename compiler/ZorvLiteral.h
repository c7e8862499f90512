#pragma once

#include "ZorvExpression.h"

#include <string>

// A string literal. value keeps the surrounding double quotes and holds the
// text with its escape sequences replaced.
class ZorvLiteral final : public ZorvExpression
{
public:
    static constexpr unsigned Kind = ZorvNodeKind::Literal;

    explicit ZorvLiteral(const zorv::location &loc = noLocation());

    // Replaces the escape sequences of a literal token text and stores the
    // result as value. Always succeeds.
    bool unescape(const std::string &text);

    unsigned type() const override { return Kind; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool compile(zorv::CodeGenerator &generator, std::ostream &out) override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    std::string value;
    // Address of the text in the data pool, set by the compile pass.
    uint32_t address = 0;
    bool valid = true;
};
