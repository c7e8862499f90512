#pragma once

#include "ZorvBaseIdentifier.h"

#include <string>

// A name. The macro pass classifies it; an integer macro carries its value.
class ZorvIdentifier : public ZorvBaseIdentifier
{
public:
    enum IdentifierClass : unsigned {
        ClassIdentifier = 0, // a plain name, as parsed
        ClassArray = 1,      // a constant array used with an index
        ClassInteger = 2,    // a macro whose value is a number
        ClassLiteral = 3,    // a macro whose value is a string literal
        ClassPeriphery = 4,  // a macro naming a register as periphery.register
    };

    explicit ZorvIdentifier(const std::string &name, const zorv::location &loc = noLocation());

    // The name is one of the language's reserved words.
    bool isKeyword() const;
    // The name is that of a built-in function.
    bool isBuiltin() const;

    unsigned type() const override { return ZorvNodeKind::Identifier; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool isConstant(const zorv::SymbolQueries &symbols) const override;
    uint32_t constantValue(const zorv::SymbolQueries &symbols) const override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    std::string name;
    unsigned identifierClass = ClassIdentifier;
    uint32_t value = 0;
};
