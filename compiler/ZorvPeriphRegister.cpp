/*
 * Resolves a periphery and register name pair to an absolute address and emits the access the
 * surrounding expression needs. Preprocessing replaces macro names in the node itself, so later
 * lookups use the replaced names. The usage field then decides the outcome: only the address form
 * can fold to a constant, while reads and writes become instructions once the register's access
 * bits allow them. An address of 0 stands for an unknown register.
 */
#include "ZorvPeriphRegister.h"
#include "Bsp.h"
#include "CodeGenerator.h"
#include "InstructionSet.h"
#include "ZorvCompileSupport.h"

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

// An unknown register is not constant, which leaves it to doCompile to report it by name.
bool ZorvPeriphRegister::isConstant(const zorv::SymbolQueries &symbols) const
{
    return usage == UsageAddress && symbols.peripheralRegisterAddress(periphery, registerName) != 0;
}

uint32_t ZorvPeriphRegister::constantValue(const zorv::SymbolQueries &symbols) const
{
    return symbols.peripheralRegisterAddress(periphery, registerName);
}

bool ZorvPeriphRegister::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    // Each name is looked up once and the replacement is not looked up again: with A defined as B
    // and B as C, periphery A becomes B.
    const auto &macros = generator.defines();
    auto macro = macros.find(periphery);
    if (macro != macros.end())
        periphery = macro->second;
    macro = macros.find(registerName);
    if (macro != macros.end())
        registerName = macro->second;
    zorv::pass::remapLocation(*this, lineMap);
    return true;
}

bool ZorvPeriphRegister::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    const uint32_t address = generator.peripheralRegisterAddress(periphery, registerName);
    if (address == 0) {
        printError("%s: unknown periphery %s or no register %s inside this periphery\n", locationString().c_str(),
                   periphery.c_str(), registerName.c_str());
        return false;
    }
    const uint32_t access = generator.peripheralRegisterAccess(periphery, registerName);
    switch (usage) {
    case UsageWritten:
        if (!(access & Bsp::AccessSet)) {
            printError("%s: Peripheral register %s.%s is read-only\n", locationString().c_str(), periphery.c_str(),
                       registerName.c_str());
            return false;
        }
        // The value to write must already be in EAX, put there by code emitted earlier.
        generator.emitRwup(isa::EAX, address, out);
        return true;
    case UsageRead:
    case UsageCallArgument:
        if (!(access & Bsp::AccessGet)) {
            printError("%s: Peripheral register %s.%s is a data register or write-only\n", locationString().c_str(),
                       periphery.c_str(), registerName.c_str());
            return false;
        }
        generator.emitRrui(isa::EAX, address, out);
        return true;
    case UsageAddress:
        // No access bit is checked here, because the address is only loaded and the register
        // itself is not touched.
        generator.emitSto(isa::EAX, address, out);
        return true;
    default:
        printError("%s: periphery register cannot be used here\n", locationString().c_str());
        return false;
    }
}
