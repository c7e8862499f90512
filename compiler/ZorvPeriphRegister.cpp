#include "ZorvPeriphRegister.h"

#include "ZorvSymbolQueries.h"

ZorvPeriphRegister::ZorvPeriphRegister(const std::string &periphery, const std::string &registerName,
                                       const zorv::location &loc)
    : ZorvBaseIdentifier(loc), periphery(periphery), registerName(registerName)
{
}

std::string ZorvPeriphRegister::toString() const
{
    return "Register(" + periphery + "@" + registerName + ")";
}

void ZorvPeriphRegister::dumpXml(int indent, int depth, std::ostream &out) const
{
    writeXmlIndent(indent, depth, out);
    out << "<Register ";
    writeXmlAttributes(out);
    out << " periphery=\"" << periphery << "\" register=\"" << registerName << "\" />\n";
}

bool ZorvPeriphRegister::isConstant(const zorv::SymbolQueries &symbols) const
{
    return usage == UsageAddress && symbols.peripheralRegisterAddress(periphery, registerName) != 0;
}

uint32_t ZorvPeriphRegister::constantValue(const zorv::SymbolQueries &symbols) const
{
    return symbols.peripheralRegisterAddress(periphery, registerName);
}

bool ZorvPeriphRegister::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("peripheral register");
}
