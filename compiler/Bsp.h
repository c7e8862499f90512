#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace zorv {

class CodeGenerator;

// One peripheral register: its address relative to the HAL address and the
// access letters it was declared with.
struct BspRegister {
    int32_t offset = 0;
    uint32_t access = 0;
};

// A board support package: the target's word size, memory layout,
// peripherals with their registers, and named constants. Loaded from a
// `.zbsp` XML file; templates are expanded into concrete peripherals.
class Bsp
{
public:
    using RegisterMap = std::unordered_map<std::string, BspRegister>;

    enum Access : uint32_t {
        AccessGet = 0x01,
        AccessSet = 0x02,
        AccessRead = 0x04,
        AccessWrite = 0x08,
        AccessTransceive = 0x10,
    };

    // A hostile or mistaken package must not exhaust memory through its
    // templates: expansion stops with an error beyond these totals.
    static constexpr size_t MaxPeripherals = 4096;
    static constexpr size_t MaxRegisters = 65536;

    Bsp() = default;

    // Reads and validates a package file into this model. On false `error`
    // holds the reason; warnings are appended to `error` while the load goes
    // on. Entries made before a failure stay in the model.
    bool load(const char *path, std::string *error);

    std::vector<std::string> peripheralNames() const;
    std::vector<std::string> defineNames() const;
    std::vector<std::string> registerNames(const std::string &peripheral) const;
    int32_t registerOffset(const std::string &peripheral, const std::string &reg, bool *found) const;
    uint32_t registerAccess(const std::string &peripheral, const std::string &reg, bool *found) const;
    uint32_t peripheralBase(const std::string &peripheral, bool *found) const;
    const RegisterMap &registerMap(const std::string &peripheral) const;

    // Enters every define into the generator's macro table.
    void exportDefines(CodeGenerator *generator) const;
    void dump(std::ostream &out) const;

    const std::string &name() const { return m_name; }
    const std::unordered_map<std::string, std::string> &defines() const { return m_defines; }
    uint32_t abiWordSize() const { return m_abi; }
    uint32_t ramAddress() const { return m_ramAddress; }
    uint32_t ramSize() const { return m_ramSize; }
    uint32_t romAddress() const { return m_romAddress; }
    uint32_t halAddress() const { return m_halAddress; }

private:
    struct Item {
        std::string text;
        uint32_t offset;
    };
    struct Group {
        std::string pattern;
        std::vector<Item> items;
    };

    bool loadPeripheral(const tinyxml2::XMLElement *element, std::string *error);
    bool readGroups(const tinyxml2::XMLElement *parser, std::vector<Group> &groups, std::string *error);
    bool readRangeGroup(const tinyxml2::XMLElement *group, Group &result, std::string *error);
    bool expandTemplate(const std::string &name, uint32_t address, const RegisterMap &registers,
                        const std::vector<Group> &groups, bool sync, std::string *error);
    bool enterPeripheral(const std::string &name, uint32_t address, const RegisterMap &registers,
                         bool isTemplate, uint32_t addOffset, std::string *error);
    bool loadDefine(const tinyxml2::XMLElement *element, std::string *error);

    std::string m_name;
    std::unordered_map<std::string, RegisterMap> m_peripherals;
    std::unordered_map<std::string, uint32_t> m_peripheralBases;
    std::unordered_map<std::string, std::string> m_defines;
    uint32_t m_abi = 4;
    uint32_t m_ramAddress = 0x20000000;
    uint32_t m_ramSize = 0x400;
    uint32_t m_romAddress = 0x08000000;
    uint32_t m_halAddress = 0x40000000;
    size_t m_registerCount = 0;
};

} // namespace zorv
