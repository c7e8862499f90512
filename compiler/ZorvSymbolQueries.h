#pragma once

#include <cstdint>
#include <string>

namespace zorv {

// What constant folding needs to know about the compilation in progress: the
// word size of the board support package in force, the symbol tables and the
// peripheral register addresses. zorv::CodeGenerator implements it, so the
// folding operations accept the generator itself; tests supply tables of
// their own.
class SymbolQueries
{
public:
    virtual ~SymbolQueries() = default;

    // ABI word size of the active board support package (4 by default).
    virtual uint32_t wordSize() const = 0;
    // A global variable, a static array or a local of the open function.
    virtual bool isDeclared(const std::string &name) const = 0;
    virtual bool isStaticArray(const std::string &name) const = 0;
    // False when the name is no static array.
    virtual bool isNumberArray(const std::string &name) const = 0;
    // Element count; 0 when the name is no static array.
    virtual uint8_t arraySize(const std::string &name) const = 0;
    virtual bool numberArrayContains(const std::string &name, uint32_t value) const = 0;
    // The literal is given as stored in a ZorvLiteral, with its double quotes.
    virtual bool stringArrayContains(const std::string &name, const std::string &literal) const = 0;
    // True with the address when the name is a global variable.
    virtual bool globalVariableAddress(const std::string &name, uint32_t &address) const = 0;
    // Absolute address of a peripheral register; 0 when the package lacks it.
    virtual uint32_t peripheralRegisterAddress(const std::string &periphery,
                                               const std::string &registerName) const = 0;
};

} // namespace zorv
