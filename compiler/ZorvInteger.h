#pragma once

#include "ZorvExpression.h"

#include <string>

// An integer or character constant.
class ZorvInteger final : public ZorvExpression
{
public:
    static constexpr unsigned Kind = ZorvNodeKind::Integer;

    // Value 0 and not valid until parseInteger or parseCharacter succeeds.
    explicit ZorvInteger(const zorv::location &loc = noLocation());
    // A valid constant of the given value.
    explicit ZorvInteger(uint32_t value, const zorv::location &loc = noLocation());

    // Converts a character constant text ('A', '\n', '\x41') into value.
    bool parseCharacter(const std::string &text);
    // Converts a number text in base 0 (automatic), 8, 10 or 16 into value.
    bool parseInteger(const std::string &text, int base);

    unsigned type() const override { return Kind; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool isConstant(const zorv::SymbolQueries &symbols) const override;
    uint32_t constantValue(const zorv::SymbolQueries &symbols) const override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    uint32_t value = 0;
    bool valid = false;
};
