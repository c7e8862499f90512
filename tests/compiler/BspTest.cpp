/*
 * Loads board support packages and compares the layout, peripherals, registers, defines and
 * messages they yield with literal values. Packages come from the resources folder, from the test
 * data folder, or from XML built in the test. For inline XML, platform() wraps a body in valid
 * layout nodes and loadText() passes the text through a temporary file, since loading works on a
 * path. The error string serves two ends: after a failed load it holds the reason, after a
 * successful one it may hold warnings, so tests read it together with the returned flag.
 */
#include "Bsp.h"
#include "CodeGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using zorv::Bsp;

namespace {

// ZORV_TEST_DATA comes from the build, so the result does not depend on the directory the tests
// are started from.
std::string dataPath(const std::string &name)
{
    return std::string(ZORV_TEST_DATA) + "/backend/" + name;
}

std::string resourcePath(const std::string &name)
{
    return std::string(ZORV_SOURCE_DIR) + "/resources/" + name;
}

// Writes a package text to a temporary file and loads it.
bool loadText(Bsp &bsp, const std::string &xml, std::string &error)
{
    // The process id keeps test processes that run side by side from overwriting each other's
    // file. Within one process the name is the same on each call, so calls must follow one another
    // and not overlap.
    const auto path = std::filesystem::temp_directory_path()
                    / ("zorv_bsp_" + std::to_string(::getpid()) + ".zbsp");
    {
        // The inner block ends the stream's life before the load. Without it the text could still
        // sit in the stream's buffer and the loader would see an empty or cut-off file.
        std::ofstream file(path);
        file << xml;
    }
    // The result is held in a variable so that the file is removed after a failed load as well as
    // after a good one.
    const bool ok = bsp.load(path.c_str(), &error);
    std::filesystem::remove(path);
    return ok;
}

// Puts the body behind a valid Ram and Rom, the place where Hal and Define nodes are accepted.
// Cases about a broken root, abi, Ram or Rom cannot use this helper and spell out their whole
// package.
std::string platform(const std::string &body, const std::string &attributes = "abi=\"4\"")
{
    return "<Platform name=\"T\" " + attributes + "><Ram address=\"0x20000000\" size=\"256\"/>"
           "<Rom address=\"0x08000000\"/>" + body + "</Platform>";
}

} // namespace

TEST(BspTest, EmulatorPackageDescribesTheEmulatedDevice)
{
    Bsp bsp;
    std::string error;
    ASSERT_TRUE(bsp.load(resourcePath("Emulator.zbsp").c_str(), &error)) << error;
    // A load can succeed and still leave warnings here, so the empty string is a check of its own:
    // the shipped package has no node the loader skips.
    EXPECT_EQ(error, "");
    EXPECT_EQ(bsp.name(), "Emulator");
    EXPECT_EQ(bsp.abiWordSize(), 4u);
    EXPECT_EQ(bsp.ramAddress(), 0x20000000u);
    EXPECT_EQ(bsp.ramSize(), 256u);
    EXPECT_EQ(bsp.romAddress(), 0x08000000u);
    EXPECT_EQ(bsp.halAddress(), 0x40000000u);

    // The pins are 9 ports, PA to PI, with 16 pins each: 9 * 16 = 144. The peripheral named PC
    // also begins with P but is no pin, so the count leaves it out.
    const auto names = bsp.peripheralNames();
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string &n) { return n[0] == 'P' && n != "PC"; }),
              144);
    bool found = false;
    // Bases are relative to the HAL address. The port index sits in bits 20 to 23 and the pin in
    // bits 16 to 19, so PB3 is port 1, pin 3, giving 0x00130000, and PI15 is port 8, pin 15,
    // giving 0x008F0000.
    EXPECT_EQ(bsp.peripheralBase("PB3", &found), 0x00130000u);
    EXPECT_TRUE(found);
    // The result already contains the peripheral's base: 0x00130000 plus 8 for MODE. Adding
    // peripheralBase() to it would count the base twice.
    EXPECT_EQ(bsp.registerOffset("PB3", "MODE", &found), 0x00130008);
    EXPECT_TRUE(found);
    EXPECT_EQ(bsp.registerOffset("PI15", "PWM", &found), 0x008F0010);
    // The last argument may be null when the caller does not need to know whether the register
    // exists. The cast gives both sides of the comparison the same unsigned type.
    EXPECT_EQ(bsp.registerAccess("PA0", "TOGGLE", nullptr), uint32_t(Bsp::AccessSet));
    EXPECT_EQ(bsp.registerOffset("TIME", "STRING", nullptr), 0x0100001C);
    EXPECT_EQ(bsp.registerAccess("TIME", "STRING", nullptr), uint32_t(Bsp::AccessRead));
    EXPECT_EQ(bsp.registerOffset("MSG", "RX", nullptr), 0x01300008);
    EXPECT_EQ(bsp.registerOffset("FLASH", "USER", nullptr), 0x01400004);
    EXPECT_EQ(bsp.registerOffset("SYS", "ADDRESS", nullptr), 0x01100018);
    EXPECT_EQ(bsp.registerOffset("RING", "BUF", nullptr), 0x01110010);
    EXPECT_EQ(bsp.registerOffset("PC", "TX", nullptr), 0x01200000);

    // Values are kept as text in the spelling of the package, so hexadecimal and decimal forms
    // stay distinct and "0x00" is not shortened to "0".
    EXPECT_EQ(bsp.defines().at("GPIO_MODE_INPUT"), "0x00");
    EXPECT_EQ(bsp.defines().at("GPIO_INIT_HIGH"), "0x800");
    EXPECT_EQ(bsp.defines().at("GPIO_INIT_DUTY_POS"), "12");
    EXPECT_EQ(bsp.defines().at("GPIO_INIT_EDGE_POS"), "20");

    // The generator works with absolute addresses: it adds the HAL base 0x40000000 to the relative
    // 0x00130008 and gets 0x40130008. It is declared after the package whose address it receives,
    // so it is destroyed first.
    zorv::CodeGenerator generator;
    generator.attachBsp(&bsp);
    EXPECT_EQ(generator.peripheralRegisterAddress("PB3", "MODE"), 0x40130008u);
    EXPECT_EQ(generator.peripheralAddress("PB3"), 0x40130000u);
    EXPECT_EQ(generator.defines().at("GPIO_MODE_EXTI"), "0x03");
    EXPECT_EQ(generator.defines().at("__ABI__"), "4");
}

TEST(BspTest, Stm32PackageCarriesTheSameGpioDefines)
{
    Bsp emulator, stm32;
    std::string error;
    ASSERT_TRUE(emulator.load(resourcePath("Emulator.zbsp").c_str(), &error)) << error;
    ASSERT_TRUE(stm32.load(resourcePath("STM32F0.zbsp").c_str(), &error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(stm32.name(), "STM32F0");
    // The comparison runs one way: a define of the emulator must exist in the other package with
    // the same text, while additional defines there go unnoticed. A missing key makes at() throw,
    // which fails the test.
    for (const auto &define : emulator.defines())
        EXPECT_EQ(stm32.defines().at(define.first), define.second) << define.first;
    bool found = false;
    EXPECT_EQ(stm32.registerOffset("PF15", "VALUE", &found), 0x005F0000);
    EXPECT_TRUE(found);
    // Only the flag matters here, so the returned offset is dropped. This package has pins on port
    // F, as PF15 shows, but no PG0.
    stm32.registerOffset("PG0", "VALUE", &found);
    EXPECT_FALSE(found);
    // The flag is false from the lookup before, so the check below also shows that a successful
    // lookup sets it to true and does not merely leave it alone.
    EXPECT_EQ(stm32.peripheralBase("TIM14", &found), 0x02240000u);
    EXPECT_TRUE(found);
    EXPECT_EQ(stm32.registerOffset("USART2", "TX", nullptr), 0x0202000C);
}

TEST(BspTest, TemplatesExpandByListRangeAndSync)
{
    Bsp bsp;
    std::string error;
    ASSERT_TRUE(bsp.load(dataPath("templates.zbsp").c_str(), &error)) << error;
    // Unknown nodes do not stop the load. Their warnings are appended to one another with no
    // separator, which is why two messages run together in a single string.
    EXPECT_EQ(error, "skipping unknown node <Note>skipping unknown node <Info>");
    // The terms are the TIM, HEX, UART and LED groups. HEX has 23 members because '0' is 0x30 and
    // 'F' is 0x46, and 0x46 - 0x30 + 1 = 23.
    EXPECT_EQ(bsp.peripheralNames().size(), 3u + 23u + 2u + 1u);

    bool found = false;
    EXPECT_EQ(bsp.peripheralBase("TIM2", &found), 0x02020000u);
    EXPECT_EQ(bsp.peripheralBase("TIM3", &found), 0x02030000u);
    EXPECT_EQ(bsp.peripheralBase("TIM16", &found), 0x02100000u);
    EXPECT_EQ(bsp.registerOffset("TIM16", "CNT", &found), 0x02100024);
    bsp.peripheralBase("TIMx", &found);
    EXPECT_FALSE(found) << "the template itself is no peripheral";

    // "0" to "F" is a character range: every byte from '0' to 'F'.
    EXPECT_EQ(bsp.peripheralBase("HEX0", &found), 0x03000000u);
    // The colon follows '9' in ASCII, so it is the item with index 10. With a step of 0x10 its
    // offset is 0xA0, and 'F' with index 22 lands on 0x160.
    EXPECT_EQ(bsp.peripheralBase("HEX:", &found), 0x030000A0u);
    EXPECT_EQ(bsp.peripheralBase("HEXF", &found), 0x03000160u);
    EXPECT_TRUE(found);
    bsp.peripheralBase("NONE5", &found);
    EXPECT_FALSE(found);

    // Synced groups advance together: the first number is paired with TX and the second with RX.
    // Crossing the groups would give four names, among them UART1_RX, which must not exist.
    EXPECT_EQ(bsp.peripheralBase("UART1_TX", &found), 0x05000101u);
    EXPECT_EQ(bsp.peripheralBase("UART2_RX", &found), 0x05000202u);
    bsp.peripheralBase("UART1_RX", &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(bsp.registerAccess("UART2_RX", "DATA", nullptr), 0x1Cu);

    EXPECT_EQ(bsp.registerAccess("LED", "GS", nullptr), 3u);
    EXPECT_EQ(bsp.registerAccess("LED", "PLAIN", nullptr), 3u);
    // No access bits and no such register are different answers. JUNK yields 0 but is found, so
    // callers have to look at the flag and not at the value.
    EXPECT_EQ(bsp.registerAccess("LED", "JUNK", &found), 0u);
    EXPECT_TRUE(found);
    EXPECT_EQ(bsp.registerAccess("LED", "EMPTY", nullptr), 0u);
    EXPECT_EQ(bsp.registerOffset("LED", "PLAIN", nullptr), 0x14);

    EXPECT_EQ(bsp.defines().at("FLAG"), "0x80");
    // The quotes are part of a string define's value, so the text can stand in source code as a
    // literal.
    EXPECT_EQ(bsp.defines().at("GREETING"), "\"hello\"");
    // An unknown peripheral gives offset 0, which is also a valid offset, so only the flag tells
    // them apart. The list functions have no flag and return empty containers.
    EXPECT_EQ(bsp.registerOffset("NOPE", "X", &found), 0);
    EXPECT_FALSE(found);
    EXPECT_TRUE(bsp.registerNames("NOPE").empty());
    EXPECT_TRUE(bsp.registerMap("NOPE").empty());
}

TEST(BspTest, DumpListsLayoutRegistersAndDefines)
{
    Bsp bsp;
    std::string error;
    ASSERT_TRUE(loadText(bsp, platform("<Hal address=\"0x40000000\"><Peripheral name=\"LED\" address=\"0x10\">"
                                       "<Register name=\"ON\" offset=\"4\" access=\"G\"/></Peripheral></Hal>"
                                       "<Define name=\"N\" type=\"integer\" value=\"7\"/>"),
                         error))
        << error;
    std::ostringstream out;
    bsp.dump(out);
    // The RAM range prints its last byte, not the end: 0x20000000 + 256 - 1 = 0x200000ff. The
    // register shows 0x10 + 4 = 0x14 without the HAL base, and access "G" appears as bit value 1.
    EXPECT_EQ(out.str(), "BSP T: RAM [0x20000000:200000ff], DATA 0x8000000, PERIPH 0x40000000\n"
                         "                          LED.ON -> 0x00000014 as 00000001\n"
                         "define:                         N -> 7\n");
}

TEST(BspTest, DefineBeforeRamWarnsAboutTheLayoutNodes)
{
    Bsp bsp;
    std::string error;
    // A Define in first place ends the layout part, so the Ram, Rom and Hal behind it count as
    // unknown nodes and the load still succeeds. A Rom in first place is treated differently and
    // fails with "No Ram node in the BSP".
    const std::string xml = "<Platform abi=\"4\"><Define name=\"A\" type=\"integer\" value=\"1\"/>"
                            "<Ram address=\"0\" size=\"16\"/><Rom address=\"0\"/><Hal address=\"0\"/></Platform>";
    ASSERT_TRUE(loadText(bsp, xml, error));
    EXPECT_EQ(error, "skipping unknown node <Ram>skipping unknown node <Rom>skipping unknown node <Hal>");
    // The root element has no name attribute here; the name then becomes the text "null", not an
    // empty string.
    EXPECT_EQ(bsp.name(), "null");
}

TEST(BspTest, InvalidPackagesFailWithTheirReason)
{
    // Used twice in one peripheral to provoke the duplicate message, and valid when it stands
    // alone.
    const std::string reg = "<Register name=\"R\" offset=\"0\"/>";
    // Limits worth knowing: 0xFFFFFFFF is already out of range, both as a peripheral address and
    // as the sum 0xFFFFFFF0 + 0xF. Sizes and offsets of 0x100000000 no longer fit 32 bits. A range
    // from 1 to 1000 counts as numbers despite the different lengths, but 10 to 5 does not ascend
    // and is judged as a string range, where two characters against one is an error.
    const struct {
        std::string xml;
        std::string message;
    } cases[] = {
        {"<Board abi=\"4\"/>", "not a BSP - root element must be \"Platform\""},
        {"<Platform name=\"x\"/>", "XML_NO_ATTRIBUTE"},
        {"<Platform abi=\"four\"/>", "XML_WRONG_ATTRIBUTE_TYPE"},
        {"<Platform abi=\"-1\"/>", "abi attribute value is out of range"},
        {"<Platform abi=\"4\"><Rom address=\"0\"/></Platform>", "No Ram node in the BSP"},
        {"<Platform abi=\"4\"><Ram address=\"0\" size=\"0x100000000\"/></Platform>",
         "size attribute value is out of range"},
        {"<Platform abi=\"4\"><Ram address=\"0\" size=\"1\"/></Platform>", "No Rom node in the BSP"},
        {platform("<Hal address=\"0\"><Peripheral address=\"0\"/></Hal>"), "name attribute missing in periphery node"},
        {platform("<Hal address=\"0\"><Peripheral name=\"A\" address=\"0xFFFFFFFF\"/></Hal>"),
         "periphery address is out of range"},
        {platform("<Hal address=\"0\"><Peripheral name=\"A\"/></Hal>"), "XML_NO_ATTRIBUTE"},
        {platform("<Hal address=\"0\"><Peripheral name=\"A\" address=\"0\"/><Peripheral name=\"A\" address=\"4\"/></Hal>"),
         "duplicate periphery"},
        {platform("<Hal address=\"0\"><Peripheral name=\"A\" address=\"0xFFFFFFF0\">"
                  "<Register name=\"R\" offset=\"0xF\"/></Peripheral></Hal>"),
         "register address is out of range"},
        // The largest offset the XML reader yields must not overflow the address sum.
        {platform("<Hal address=\"0\"><Peripheral name=\"A\" address=\"0x10\">"
                  "<Register name=\"R\" offset=\"9223372036854775807\"/></Peripheral></Hal>"),
         "register address is out of range"},
        {platform("<Hal address=\"0\"><Peripheral name=\"A\" address=\"0x10\">"
                  "<Register name=\"R\" offset=\"99999999999999999999\"/></Peripheral></Hal>"),
         "register address is out of range"},
        {platform("<Hal address=\"0\"><Peripheral name=\"An\" address=\"0\" template=\"1\"><Parser>"
                  "<Group mode=\"list\" pattern=\"n\"><Item offset=\"0x100000000\">1</Item></Group>"
                  "</Parser></Peripheral></Hal>"),
         "offset attribute value is out of range"},
        {platform("<Hal address=\"0\"><Peripheral name=\"An\" address=\"0\" template=\"1\"><Parser>"
                  "<Group mode=\"list\" pattern=\"n\"><Item offset=\"-4\">1</Item></Group>"
                  "</Parser></Peripheral></Hal>"),
         "offset attribute value is out of range"},
        {platform("<Hal address=\"0\"><Peripheral name=\"An\" address=\"0\" template=\"1\"><Parser>"
                  "<Group mode=\"range\" pattern=\"n\"><Range min=\"1\" max=\"5\" unit=\"-1\"/></Group>"
                  "</Parser></Peripheral></Hal>"),
         "invalid unit value in range node"},
        {platform("<Hal address=\"0\"><Peripheral name=\"A\" address=\"0\">" + reg + reg + "</Peripheral></Hal>"),
         "duplicate register"},
        {platform("<Hal address=\"0\"><Peripheral name=\"A\" address=\"0\"><Register offset=\"0\"/></Peripheral></Hal>"),
         "register node is missing a name"},
        {platform("<Hal address=\"0\"><Peripheral name=\"A\" address=\"0\" template=\"true\"/></Hal>"),
         "parser node missing inside a template periphery"},
        {platform("<Hal address=\"0\"><Peripheral name=\"A\" address=\"0\" template=\"true\"><Parser/></Peripheral></Hal>"),
         "empty replace list in parser node"},
        {platform("<Hal address=\"0\"><Peripheral name=\"An\" address=\"0\" template=\"1\"><Parser>"
                  "<Group mode=\"range\" pattern=\"n\"><Range min=\"10\" max=\"5\" unit=\"1\"/></Group>"
                  "</Parser></Peripheral></Hal>"),
         "string-range must have both values of equal size"},
        {platform("<Hal address=\"0\"><Peripheral name=\"An\" address=\"0\" template=\"1\"><Parser>"
                  "<Group mode=\"ring\" pattern=\"n\"/></Parser></Peripheral></Hal>"),
         "unknown group mode"},
        {platform("<Hal address=\"0\"><Peripheral name=\"An\" address=\"0\" template=\"1\"><Parser>"
                  "<Group mode=\"range\" pattern=\"n\"><Range min=\"1\" max=\"5\"/></Group>"
                  "</Parser></Peripheral></Hal>"),
         "invalid unit value in range node"},
        {platform("<Hal address=\"0\"><Peripheral name=\"An\" address=\"0\" template=\"1\"><Parser>"
                  "<Group mode=\"list\" pattern=\"n\"><Item offset=\"1\"><b/></Item></Group>"
                  "</Parser></Peripheral></Hal>"),
         "Item node must be a text"},
        {platform("<Hal address=\"0\"><Peripheral name=\"Axy\" address=\"0\" template=\"1\"><Parser sync=\"true\">"
                  "<Group mode=\"list\" pattern=\"x\"><Item offset=\"1\">1</Item><Item offset=\"2\">2</Item></Group>"
                  "<Group mode=\"list\" pattern=\"y\"><Item offset=\"1\">1</Item></Group>"
                  "</Parser></Peripheral></Hal>"),
         "different group sizes in synced parser node"},
        // Three groups of 1000 items would make a billion peripherals.
        {platform("<Hal address=\"0\"><Peripheral name=\"Axyz\" address=\"0\" template=\"1\"><Parser>"
                  "<Group mode=\"range\" pattern=\"x\"><Range min=\"1\" max=\"1000\" unit=\"1\"/></Group>"
                  "<Group mode=\"range\" pattern=\"y\"><Range min=\"1\" max=\"1000\" unit=\"1\"/></Group>"
                  "<Group mode=\"range\" pattern=\"z\"><Range min=\"1\" max=\"1000\" unit=\"1\"/></Group>"
                  "</Parser></Peripheral></Hal>"),
         "template expansion exceeds the limit of 4096 peripherals"},
        {platform("<Hal address=\"0\"><Peripheral name=\"Ax\" address=\"0\" template=\"1\"><Parser>"
                  "<Group mode=\"range\" pattern=\"x\"><Range min=\"0\" max=\"4000000000\" unit=\"1\"/></Group>"
                  "</Parser></Peripheral></Hal>"),
         "range node spans too many items"},
        {platform("<Define name=\"A\" type=\"integer\" value=\"abc\"/>"), "define value is not an integer, but should be"},
        {platform("<Define name=\"A\" type=\"string\"/>"), "define node is missing a value"},
        {platform("<Define name=\"A\" type=\"float\" value=\"1\"/>"), "unknown define node type"},
        {platform("<Define type=\"integer\" value=\"1\"/>"), "name/type attribute(s) missing in define node"},
    };
    // A new package and an empty error string per row keep one row's result out of the next. The
    // checks do not abort, so one wrong row leaves the rest running, and the printed XML
    // identifies it.
    for (const auto &c : cases) {
        Bsp bsp;
        std::string error;
        EXPECT_FALSE(loadText(bsp, c.xml, error)) << c.xml;
        // The whole string must match, so a row also fails when a warning precedes the reason.
        EXPECT_EQ(error, c.message) << c.xml;
    }
}

TEST(BspTest, UnreadableFilesReportTheParserError)
{
    Bsp bsp;
    std::string error;
    EXPECT_FALSE(bsp.load(dataPath("no-such-file.zbsp").c_str(), &error));
    EXPECT_EQ(error, "XML_ERROR_FILE_NOT_FOUND");
    EXPECT_FALSE(loadText(bsp, "<Platform abi=\"4\"><Ram", error));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. Which parser error a truncated tag causes is left open.
    EXPECT_EQ(error.rfind("XML_ERROR", 0), 0u) << error;
}
