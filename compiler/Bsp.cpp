/*
 * Turns a board package in XML into lookup tables of registers, base addresses and constants.
 * load() reads the memory layout, then the peripherals under Hal, then the defines, and stops at
 * the first error. A plain peripheral goes straight to enterPeripheral(), while a template first
 * passes through readGroups() and expandTemplate(), which call enterPeripheral() once per
 * generated name. That method is the one place where peripherals are stored and the totals are
 * capped. load() clears nothing first, so a second load adds to what the first one left.
 */
#include "Bsp.h"

#include "CodeGenerator.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iomanip>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLError;

namespace zorv {

namespace {

// A null text compares as false, so callers can pass a missing attribute straight in. Only the
// prefix has to match: "Register2" passes for "Register".
bool startsWith(const char *text, const char *prefix)
{
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The attribute as a 64-bit integer; on failure the library's error name.
bool queryInteger(const XMLElement *element, const char *attribute, int64_t &value, std::string *error)
{
    XMLError result = element->QueryInt64Attribute(attribute, &value);
    if (result != tinyxml2::XML_SUCCESS) {
        if (error)
            *error = XMLDocument::ErrorIDToName(result);
        return false;
    }
    return true;
}

// An integer attribute of the package's memory layout: 0 to 0xFFFFFFFF.
bool queryU32(const XMLElement *element, const char *attribute, uint32_t &value, std::string *error)
{
    // Parsed at 64 bits so that a negative or too large number is seen and refused instead of
    // wrapping: 0xFFFFFFFF passes, 0x100000000 does not. The output is written only on success, so
    // a member passed in keeps its old value on failure.
    int64_t wide = 0;
    if (!queryInteger(element, attribute, wide, error))
        return false;
    if (wide < 0 || wide > 0xFFFFFFFFll) {
        if (error)
            *error = std::string(attribute) + " attribute value is out of range";
        return false;
    }
    value = uint32_t(wide);
    return true;
}

// Appends, where the failure paths assign: warnings add up while the load goes on, and a later
// hard error replaces them.
void warnUnknown(const XMLElement *element, std::string *error)
{
    if (error)
        *error += std::string("skipping unknown node <") + element->Name() + ">";
}

// The constant false result lets a caller set the message and leave in one return statement.
bool fail(std::string *error, const char *message)
{
    if (error)
        *error = message;
    return false;
}

// strtoll with automatic base; false when no digit was read.
bool convertAutoBase(const char *text, long long &value)
{
    char *end = nullptr;
    // strtoll sets errno on overflow but does not reset it on success, so an old ERANGE would make
    // a good number look bad. Base 0 reads "0x10" as 16, "010" as 8 and "10" as 10.
    errno = 0;
    value = std::strtoll(text, &end, 0);
    return end != text && errno != ERANGE;
}

// A missing attribute means get and set, while an empty one gives no bits at all. Letters may come
// in either case and any order, and unknown ones are ignored: "gsT" gives 0x01 | 0x02 | 0x10 =
// 0x13.
uint32_t accessBits(const char *letters)
{
    if (!letters)
        return Bsp::AccessGet | Bsp::AccessSet;
    uint32_t bits = 0;
    for (const char *c = letters; *c; ++c) {
        switch (*c) {
        case 'G': case 'g': bits |= Bsp::AccessGet; break;
        case 'S': case 's': bits |= Bsp::AccessSet; break;
        case 'R': case 'r': bits |= Bsp::AccessRead; break;
        case 'W': case 'w': bits |= Bsp::AccessWrite; break;
        case 'T': case 't': bits |= Bsp::AccessTransceive; break;
        default: break;
        }
    }
    return bits;
}

} // namespace

bool Bsp::load(const char *path, std::string *error)
{
    // White space inside text nodes is kept as written. Item texts become parts of peripheral
    // names, so padding around them would end up in the names.
    XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    XMLError result = document.LoadFile(path);
    if (result != tinyxml2::XML_SUCCESS) {
        if (error)
            *error = XMLDocument::ErrorIDToName(result);
        return false;
    }

    const XMLElement *root = document.RootElement();
    if (!root || std::strncmp(root->Name(), "Platform", 8) != 0)
        return fail(error, "not a BSP - root element must be \"Platform\"");

    const char *name = root->Attribute("name");
    m_name = name ? name : "null";

    // The word size and the RAM and ROM attributes are required: a package without one of them is
    // refused rather than run on the member defaults.
    if (!queryU32(root, "abi", m_abi, error))
        return false;
    const XMLElement *ram = root->FirstChildElement("Ram");
    if (!ram)
        return fail(error, "No Ram node in the BSP");
    if (!queryU32(ram, "address", m_ramAddress, error) || !queryU32(ram, "size", m_ramSize, error))
        return false;
    const XMLElement *rom = root->FirstChildElement("Rom");
    if (!rom)
        return fail(error, "No Rom node in the BSP");
    if (!queryU32(rom, "address", m_romAddress, error))
        return false;

    // Hal may be absent; m_halAddress then keeps its earlier value and no peripheral is entered.
    // The HAL address is only stored here, and peripheral addresses are not added to it.
    if (const XMLElement *hal = root->FirstChildElement("Hal")) {
        if (!queryU32(hal, "address", m_halAddress, error))
            return false;
        for (const XMLElement *child = hal->FirstChildElement(); child; child = child->NextSiblingElement()) {
            if (startsWith(child->Name(), "Peripheral")) {
                if (!loadPeripheral(child, error))
                    return false;
            } else {
                // An unknown node does not stop the load, so the error string can hold text even
                // when load() returns true.
                warnUnknown(child, error);
            }
        }
    }

    for (const XMLElement *child = root->FirstChildElement("Define"); child; child = child->NextSiblingElement()) {
        if (startsWith(child->Name(), "Define")) {
            if (!loadDefine(child, error))
                return false;
        } else {
            warnUnknown(child, error);
        }
    }
    return true;
}

// Registers are gathered in a local map and entered only once all of them have parsed, so a bad
// register never leaves a half-filled peripheral in the model.
bool Bsp::loadPeripheral(const XMLElement *element, std::string *error)
{
    const char *name = element->Attribute("name");
    if (!name)
        return fail(error, "name attribute missing in periphery node");
    if (m_peripherals.count(name))
        return fail(error, "duplicate periphery");

    int64_t address = 0;
    if (!queryInteger(element, "address", address, error))
        return false;
    // The top value is left out so that the register check below always has room for offset 0: at
    // address 0xFFFFFFFE the offset must be less than 1.
    if (address < 0 || address > 0xFFFFFFFEll)
        return fail(error, "periphery address is out of range");

    // The query leaves the flag alone when the attribute is missing or unreadable, so the initial
    // false decides that case.
    bool isTemplate = false;
    element->QueryBoolAttribute("template", &isTemplate);
    const XMLElement *parser = nullptr;
    if (isTemplate) {
        parser = element->FirstChildElement("Parser");
        if (!parser)
            return fail(error, "parser node missing inside a template periphery");
    }

    RegisterMap registers;
    for (const XMLElement *child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        // Other children are passed over without a warning, because a template's Parser node sits
        // among the registers.
        if (!startsWith(child->Name(), "Register"))
            continue;
        const char *registerName = child->Attribute("name");
        if (!registerName)
            return fail(error, "register node is missing a name");
        // Held at 64 bits for the range check below. With address 0x40000000, offsets up to
        // 0xBFFFFFFE are accepted.
        int64_t offset = 0;
        if (!queryInteger(child, "offset", offset, error))
            return false;
        // Compared without adding: a huge offset would overflow the sum.
        if (offset < 0 || offset >= 0xFFFFFFFFll - address)
            return fail(error, "register address is out of range");
        if (registers.count(registerName))
            return fail(error, "duplicate register");
        BspRegister reg;
        reg.access = accessBits(child->Attribute("access"));
        // A plain register is stored with its full address: 0x40010800 and offset 0x0C give
        // 0x4001080C. A template register keeps the bare 0x0C, because its base differs per
        // expansion and is added in enterPeripheral(). Addresses above 0x7FFFFFFF become negative
        // here and need a cast back to uint32_t when read.
        reg.offset = int32_t(uint32_t(isTemplate ? offset : address + offset));
        registers.emplace(registerName, reg);
    }

    if (!isTemplate)
        return enterPeripheral(name, uint32_t(address), registers, false, 0, error);

    std::vector<Group> groups;
    if (!readGroups(parser, groups, error))
        return false;
    bool sync = false;
    parser->QueryBoolAttribute("sync", &sync);
    return expandTemplate(name, uint32_t(address), registers, groups, sync, error);
}

// Groups are appended in document order, and expandTemplate() applies them in that order.
bool Bsp::readGroups(const XMLElement *parser, std::vector<Group> &groups, std::string *error)
{
    for (const XMLElement *element = parser->FirstChildElement("Group"); element;
         element = element->NextSiblingElement()) {
        const char *mode = element->Attribute("mode");
        if (!mode)
            return fail(error, "mode attribute is missing in a group node");
        const char *pattern = element->Attribute("pattern");
        if (!pattern)
            return fail(error, "pattern attribute missing inside a group");

        Group group;
        group.pattern = pattern;
        if (startsWith(mode, "range")) {
            if (!readRangeGroup(element, group, error))
                return false;
        } else if (startsWith(mode, "list")) {
            for (const XMLElement *item = element->FirstChildElement("Item"); item; item = item->NextSiblingElement()) {
                uint32_t offset = 0;
                if (!queryU32(item, "offset", offset, error))
                    return false;
                // An empty Item has no child, and one that opens with a nested element has a child
                // that is not text; both are refused before the value is read.
                const tinyxml2::XMLNode *first = item->FirstChild();
                if (!first || !first->ToText())
                    return fail(error, "Item node must be a text");
                if (group.items.size() >= MaxPeripherals)
                    return fail(error, "too many items in a group node");
                group.items.push_back({first->Value(), offset});
            }
        } else {
            return fail(error, "unknown group mode");
        }
        groups.push_back(std::move(group));
    }
    return true;
}

// Tries a numeric range first. If either end is not a number, or min is not below max, the values
// are treated as strings whose last character counts up. So "3" to "3" takes the string path and
// gives a single item.
bool Bsp::readRangeGroup(const XMLElement *element, Group &group, std::string *error)
{
    const XMLElement *range = element->FirstChildElement("Range");
    if (!range)
        return fail(error, "range node missing inside a group");
    const char *min = range->Attribute("min");
    const char *max = range->Attribute("max");
    if (!min || !max)
        return fail(error, "min/max missing in range node");
    int64_t unitWide = 0;
    if (range->QueryInt64Attribute("unit", &unitWide) != tinyxml2::XML_SUCCESS || unitWide < 0
        || unitWide > 0xFFFFFFFFll)
        return fail(error, "invalid unit value in range node");
    const uint32_t unit = uint32_t(unitWide);

    long long first = 0, last = 0;
    if (convertAutoBase(min, first) && convertAutoBase(max, last) && first >= 0 && first < last) {
        // Both ends are included, so a difference of 4096 would already make 4097 items. As first
        // is not negative, the subtraction cannot overflow.
        if (uint64_t(last - first) >= MaxPeripherals)
            return fail(error, "range node spans too many items");
        // Names are written in decimal whatever base the limits used: min 0x0A, max 0x0C and unit
        // 0x400 give "10" at 0, "11" at 0x400 and "12" at 0x800.
        for (long long i = first; i <= last; ++i)
            group.items.push_back({std::to_string(i), uint32_t(uint64_t(i - first) * unit)});
        return true;
    }

    // A character range: only the last byte varies.
    const size_t length = std::strlen(min);
    if (length != std::strlen(max))
        return fail(error, "string-range must have both values of equal size");
    // Must come before the indexing with length - 1, which would wrap around for an empty string.
    if (length == 0)
        return fail(error, "string-range values must not be empty");
    std::string text = min;
    // Both ends are read as signed char, so the order of bytes above 0x7F does not depend on the
    // platform's plain char. The counter is an int, so the loop can step past 127 and end.
    const int lastByte = static_cast<signed char>(max[length - 1]);
    uint32_t offset = 0;
    // "PA" to "PC" with unit 0x400 gives "PA" at 0, "PB" at 0x400 and "PC" at 0x800. If the first
    // character is above the last, the group stays empty.
    for (int c = static_cast<signed char>(min[length - 1]); c <= lastByte; ++c) {
        text[length - 1] = char(c);
        group.items.push_back({text, offset});
        offset += unit;
    }
    return true;
}

// Builds concrete names by replacing each group's pattern with an item's text and summing the item
// offsets. With items 1, 2 and A, B, a synced parser pairs them by position as 1A, 2B; otherwise
// all of 1A, 1B, 2A, 2B are made.
bool Bsp::expandTemplate(const std::string &name, uint32_t address, const RegisterMap &registers,
                         const std::vector<Group> &groups, bool sync, std::string *error)
{
    if (groups.empty())
        return fail(error, "empty replace list in parser node");

    // Replaces the first occurrence only and returns false if there is none. Later groups search
    // the text already changed by earlier ones, so their order can affect the name.
    auto substitute = [](std::string &text, const std::string &pattern, const std::string &by) {
        const size_t at = text.find(pattern);
        if (at == std::string::npos)
            return false;
        text.replace(at, pattern.size(), by);
        return true;
    };

    if (sync) {
        for (size_t g = 1; g < groups.size(); ++g) {
            const size_t before = groups[g - 1].items.size();
            if (before != 0 && groups[g].items.size() != before)
                return fail(error, "different group sizes in synced parser node");
        }
        for (size_t i = 0; i < groups.front().items.size(); ++i) {
            std::string expanded = name;
            uint32_t offset = 0;
            for (const Group &group : groups) {
                // In a synced expansion an item's offset counts only if its pattern was found in
                // the name.
                if (i < group.items.size() && substitute(expanded, group.pattern, group.items[i].text))
                    offset += group.items[i].offset;
            }
            if (!enterPeripheral(expanded, address, registers, true, offset, error))
                return false;
        }
        return true;
    }

    // Every combination, the first group varying slowest.
    uint64_t combinations = 1;
    // The limit is tested after each factor, which keeps the product far from overflow. A group
    // without items makes it 0, so the loop below never indexes into an empty list.
    for (const Group &group : groups) {
        combinations *= group.items.size();
        if (combinations > MaxPeripherals)
            return fail(error, "template expansion exceeds the limit of 4096 peripherals");
    }
    std::vector<size_t> index(groups.size(), 0);
    for (uint64_t n = 0; n < combinations; ++n) {
        std::string expanded = name;
        uint32_t offset = 0;
        for (size_t g = 0; g < groups.size(); ++g) {
            const Item &item = groups[g].items[index[g]];
            substitute(expanded, groups[g].pattern, item.text);
            offset += item.offset;
        }
        if (!enterPeripheral(expanded, address, registers, true, offset, error))
            return false;
        // Advances like an odometer: the last group steps, and when it runs out it returns to 0
        // and carries to the group before. Sizes 2 and 3 give (0,0), (0,1), (0,2), (1,0), (1,1),
        // (1,2).
        for (size_t g = groups.size(); g-- > 0;) {
            if (++index[g] < groups[g].items.size())
                break;
            index[g] = 0;
        }
    }
    return true;
}

bool Bsp::enterPeripheral(const std::string &name, uint32_t address, const RegisterMap &registers,
                          bool isTemplate, uint32_t addOffset, std::string *error)
{
    // The first entry under a name wins. A repeat from an expansion counts as success and leaves
    // both the maps and the register count unchanged.
    if (m_peripherals.count(name))
        return true;
    if (m_peripherals.size() >= MaxPeripherals)
        return fail(error, "template expansion exceeds the limit of 4096 peripherals");
    if (m_registerCount + registers.size() > MaxRegisters)
        return fail(error, "template expansion exceeds the limit of 65536 registers");

    const uint32_t base = address + addOffset;
    // Copied because the caller hands the same register map to every expansion; relocating it in
    // place would add up the bases.
    RegisterMap placed = registers;
    // Plain registers already hold full addresses, so adding the base again would count it twice.
    if (isTemplate) {
        for (auto &entry : placed)
            entry.second.offset = int32_t(base + uint32_t(entry.second.offset));
    }
    // Has to happen before the map is moved into m_peripherals, since its size can't be relied on
    // afterwards.
    m_registerCount += placed.size();
    m_peripheralBases[name] = base;
    m_peripherals.emplace(name, std::move(placed));
    return true;
}

bool Bsp::loadDefine(const XMLElement *element, std::string *error)
{
    const char *name = element->Attribute("name");
    const char *type = element->Attribute("type");
    if (!name || !type)
        return fail(error, "name/type attribute(s) missing in define node");
    const char *value = element->Attribute("value");
    std::string text;
    if (startsWith(type, "integer")) {
        int64_t number = 0;
        // The number is parsed only to validate it. The define keeps its original spelling, so
        // 0x10 stays "0x10".
        if (!value || element->QueryInt64Attribute("value", &number) != tinyxml2::XML_SUCCESS)
            return fail(error, "define value is not an integer, but should be");
        text = value;
    } else if (startsWith(type, "string")) {
        if (!value)
            return fail(error, "define node is missing a value");
        // The added quotes make the define expand to a string literal rather than to bare words.
        text = std::string("\"") + value + "\"";
    } else {
        return fail(error, "unknown define node type");
    }
    // emplace does not overwrite, so the first of two defines with the same name is kept.
    m_defines.emplace(name, text);
    return true;
}

// The order follows the hash map and is unspecified; a caller that needs stable output must sort.
// The same holds for defineNames() and registerNames().
std::vector<std::string> Bsp::peripheralNames() const
{
    std::vector<std::string> names;
    for (const auto &entry : m_peripherals)
        names.push_back(entry.first);
    return names;
}

std::vector<std::string> Bsp::defineNames() const
{
    std::vector<std::string> names;
    for (const auto &entry : m_defines)
        names.push_back(entry.first);
    return names;
}

std::vector<std::string> Bsp::registerNames(const std::string &peripheral) const
{
    std::vector<std::string> names;
    for (const auto &entry : registerMap(peripheral))
        names.push_back(entry.first);
    return names;
}

// 0 is returned for an unknown register but can also be a real value, so only `found` tells the
// two apart. It may be null if the caller does not care.
int32_t Bsp::registerOffset(const std::string &peripheral, const std::string &reg, bool *found) const
{
    const RegisterMap &map = registerMap(peripheral);
    auto it = map.find(reg);
    if (found)
        *found = it != map.end();
    return it != map.end() ? it->second.offset : 0;
}

uint32_t Bsp::registerAccess(const std::string &peripheral, const std::string &reg, bool *found) const
{
    const RegisterMap &map = registerMap(peripheral);
    auto it = map.find(reg);
    if (found)
        *found = it != map.end();
    return it != map.end() ? it->second.access : 0;
}

uint32_t Bsp::peripheralBase(const std::string &peripheral, bool *found) const
{
    auto it = m_peripheralBases.find(peripheral);
    if (found)
        *found = it != m_peripheralBases.end();
    return it != m_peripheralBases.end() ? it->second : 0;
}

const Bsp::RegisterMap &Bsp::registerMap(const std::string &peripheral) const
{
    // A shared empty map lets the method return a reference for an unknown peripheral too, so
    // callers can search or iterate without a check.
    static const RegisterMap empty;
    auto it = m_peripherals.find(peripheral);
    return it != m_peripherals.end() ? it->second : empty;
}

void Bsp::exportDefines(CodeGenerator *generator) const
{
    // No message pointer is passed and the result is dropped, so a define the generator refuses
    // does not stop the others.
    for (const auto &entry : m_defines)
        generator->addDefine(entry.first, entry.second, nullptr);
}

void Bsp::dump(std::ostream &out) const
{
    // hex and the fill character stick to the stream, so both are saved here and put back at the
    // end. The width applies to one output only, which is why setw is repeated.
    const std::ios_base::fmtflags flags = out.flags();
    const char fill = out.fill();
    out << std::hex << std::nouppercase;
    // The RAM range is printed with its last address included: 0x20000000 with size 0x400 ends at
    // 0x200003ff.
    out << "BSP " << m_name << ": RAM [0x" << m_ramAddress << ":" << (m_ramAddress + m_ramSize - 1)
        << "], DATA 0x" << m_romAddress << ", PERIPH 0x" << m_halAddress << "\n";
    for (const auto &peripheral : m_peripherals) {
        for (const auto &reg : peripheral.second) {
            out << std::setfill(' ') << std::setw(32) << (peripheral.first + "." + reg.first) << " -> 0x"
                << std::setfill('0') << std::setw(8) << uint32_t(reg.second.offset) << " as "
                << std::setw(8) << reg.second.access << "\n";
        }
    }
    for (const auto &define : m_defines)
        out << "define: " << std::setfill(' ') << std::setw(25) << define.first << " -> " << define.second << "\n";
    out.flags(flags);
    out.fill(fill);
}

} // namespace zorv
