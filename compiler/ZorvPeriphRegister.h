#pragma once

#include "ZorvBaseIdentifier.h"

#include <string>

// A peripheral register written as periphery.register.
class ZorvPeriphRegister final : public ZorvBaseIdentifier
{
public:
    static constexpr unsigned Kind = ZorvNodeKind::PeriphRegister;

    enum Usage : unsigned {
        UsageWritten = 1,      // needs the S access bit
        UsageRead = 2,         // needs the G access bit; as parsed
        UsageCallArgument = 3, // read as a call argument; needs G
        UsageAddress = 4,      // the register's absolute address is the value
    };

    ZorvPeriphRegister(const std::string &periphery, const std::string &registerName,
                       const zorv::location &loc = noLocation());

    unsigned type() const override { return Kind; }
    std::string toString() const override;
    void dumpXml(int indent, int depth, std::ostream &out) const override;
    bool preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap) override;
    bool isConstant(const zorv::SymbolQueries &symbols) const override;
    uint32_t constantValue(const zorv::SymbolQueries &symbols) const override;
    bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) override;

    std::string periphery;
    std::string registerName; // "register" is a C++ keyword
    unsigned usage = UsageRead;
};
