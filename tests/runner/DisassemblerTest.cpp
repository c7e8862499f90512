/*
 * Pins down the exact output of Disassembler in its three formats. The full sample is compared
 * with golden files, while small images made by codeImage() from raw instruction bytes are
 * compared with text spelled out in the tests. One test instead loads the JSON with jq and picks
 * out single keys, which checks the structure and not the layout. The parameterized test takes one
 * instruction per case and expects it to be the whole code section.
 */
#include "Disassembler.h"
#include "DisassemblySample.h"
#include "ImageAssembler.h"
#include "MarkupCheck.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// This appears in all three formats, so a new value also needs new golden files and changes to the
// expected strings below that spell out 0.5.0.
const std::string Version = "0.5.0";
const std::string GoldenDir = std::string(ZORV_TEST_DATA) + "/disasm/";

// Disassembler is given only a pointer and a size. The temporary object is gone at the end of the
// statement, while the image outlives the call.
std::string document(const std::vector<uint8_t> &image, DocumentKind kind, ReadDamage *damage = nullptr)
{
    std::ostringstream out;
    const ReadDamage found = Disassembler(image.data(), image.size()).write(out, kind, Version);
    if (damage)
        *damage = found;
    return out.str();
}

// An unreadable file gives an empty string and no error of its own; the comparison in
// expectGolden() then fails and names the path.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// Compares with the golden file; ZORV_UPDATE_GOLDEN=1 rewrites it instead.
void expectGolden(const std::string &actual, const std::string &name)
{
    const std::string path = GoldenDir + name;
    // Only the presence of the variable is tested, so any value switches to rewriting, and nothing
    // is compared in that run.
    if (std::getenv("ZORV_UPDATE_GOLDEN")) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the function returns.
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, readFile(path)) << "golden file " << path;
}

// An image whose code is exactly the given bytes, without pool or symbols
// and, unless asked, without any extension.
std::vector<uint8_t> codeImage(const std::vector<uint8_t> &code, bool withSymbols = false)
{
    ImageAssembler a;
    a.raw(code);
    std::vector<uint8_t> image = a.build();
    // Without symbols the TS section is just its 4-byte header at the very end of the image. Once
    // it is gone, the document stops after the data entry and has no list of extensions.
    if (!withSymbols)
        image.resize(image.size() - 4); // drop the empty "TS"
    return image;
}

} // namespace

TEST(Disassembler, GoldenDocuments)
{
    const std::vector<uint8_t> image = disassembly_sample_image();
    const std::string text = document(image, DocumentKind::Text);
    const std::string json = document(image, DocumentKind::Json);
    const std::string xml = document(image, DocumentKind::Xml);
    expectGolden(text, "sample.txt");
    expectGolden(json, "sample.json");
    expectGolden(xml, "sample.xml");
    // These checks look at the new documents and not at the golden files, so they still count in a
    // run that rewrites those files.
    EXPECT_EQ(json_problems({json}), "");
    EXPECT_EQ(xml_problems({xml}), "");
}

TEST(Disassembler, JsonKeysAsTheDebuggerReadsThem)
{
    TemporaryDirectory directory;
    const std::string file = directory.write("sample.json", document(disassembly_sample_image(), DocumentKind::Json));
    int status = 0;
    // The filter reduces the document to one compact line, so a single comparison covers all the
    // keys. jq gives null for a missing object key, so a renamed key shows up as a difference or a
    // failing status. After 30 seconds timeout ends the command with a nonzero status.
    const std::string summary = run_command(
        "timeout 30 jq -c '[.version, .table.main, .table.bss, (.text | length), .text[4].opname, .text[4].args, "
        ".data, (.extensions | map(.type)), .extensions[0].data.symbols[1].literal, "
        ".extensions[1].data.files, .extensions[1].data.debug_loc[1].from]' " + file,
        status);
    EXPECT_EQ(status, 0) << summary;
    EXPECT_EQ(summary, "[\"0.5.0\",36,4,16,\"call\",[\"0x00000058\",\"3\"],25,[\"TS\",\"DS\"],\"a\\\"b\","
                       "[\"main.zos\",\"lib/util.zos\"],{\"line\":1,\"column\":1}]\n");
}

// The image is 36 bytes long: 8 at the start, a 4-byte section header and six 4-byte vectors. main
// is 36, just past the last byte, so there is nothing to decode, yet no error entry is expected.
// The text list still opens and closes around a blank line.
TEST(Disassembler, OnlyAVectorTableGivesAnEmptyTextArray)
{
    const std::vector<uint8_t> image = codeImage({});
    EXPECT_EQ(document(image, DocumentKind::Json),
              "{\n"
              "    \"version\": \"0.5.0\",\n"
              "    \"table\":\n"
              "    {\n"
              "        \"main\": 36,\n"
              "        \"exti\": 0,\n"
              "        \"msg\": 0,\n"
              "        \"ack\": 0,\n"
              "        \"segv\": 0,\n"
              "        \"bss\": 0\n"
              "    },\n"
              "    \"text\":    [\n"
              "\n"
              "    ],\n"
              "    \"data\": 0\n"
              "}\n");
    EXPECT_EQ(document(image, DocumentKind::Xml),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<zorv version=\"0.5.0\">\n"
              "    <vtable>\n"
              "        <entry name=\"main\" address=\"36\" />\n"
              "        <entry name=\"exti\" address=\"0\" />\n"
              "        <entry name=\"msg\" address=\"0\" />\n"
              "        <entry name=\"ack\" address=\"0\" />\n"
              "        <entry name=\"segv\" address=\"0\" />\n"
              "        <entry name=\"bss\" address=\"0\" />\n"
              "    </vtable>\n"
              "\n"
              "    <text>\n"
              "\n"
              "    </text>\n"
              "    <data size=\"0\" />\n"
              "</zorv>\n");
    // This table prints hexadecimal without a prefix, so 24 is the 36 of the other formats. It
    // also puts segv before ack, while JSON and XML have ack first.
    EXPECT_EQ(document(image, DocumentKind::Text),
              "/*\n * Zorv Disassembler v. 0.5.0\n */\n\n/* VTable:\nmain\texti\tmsg\n24\t0\t0\nsegv\tack\tbss\n0\t0\t0\n"
              "\n*/\n\n.text:\n\n\n.data: /* 0 bytes */\n\n");
}

struct InstructionCase {
    // These bytes start at address 36, which is why each expected line begins with 0x00000024.
    std::vector<uint8_t> code;
    std::string text; // the text line without its line end
};

// Test names: the mnemonic and arguments with letters and digits kept.
void PrintTo(const InstructionCase &c, std::ostream *out)
{
    // Drops the address up to the first tab and replaces what is not a letter or digit, so the
    // line for add becomes _add__EAX_NaN_. The cast is needed because isalnum is undefined for
    // negative char values.
    std::string name = c.text.substr(c.text.find('\t') + 1);
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    *out << name;
}

class InstructionForms : public testing::TestWithParam<InstructionCase> {};

TEST_P(InstructionForms, TextLine)
{
    const InstructionCase &c = GetParam();
    const std::string doc = document(codeImage(c.code), DocumentKind::Text);
    // The fragment runs from the .text heading to the .data heading, so the case also fails if
    // bytes are left over and decoded as a second instruction.
    EXPECT_NE(doc.find(".text:\n\n" + c.text + "\n\n.data:"), std::string::npos) << doc;
}

// The mnemonic is padded on the left to four characters. Registers 0 to 6 have names, and 7 gives
// NaN. Constants are stored low byte first, so EF BE AD DE prints as 0xdeadbeef, and one-byte
// numbers print as unsigned decimals, as in 255. An unknown opcode is shown as inv, and its
// operands still depend on the opcode: 0x10 takes two registers, 0x20 takes none.
INSTANTIATE_TEST_SUITE_P(
    Disassembler, InstructionForms,
    testing::Values(
        InstructionCase{{0x01, 0x00, 0x07}, "0x00000024\t add\t%EAX\tNaN;"},
        InstructionCase{{0x00, 0x06, 0x01}, "0x00000024\t inv\t%ESP\t%EBX;"},
        InstructionCase{{0x10, 0x02, 0x03}, "0x00000024\t inv\t%ECX\t%EDX;"},
        InstructionCase{{0x20}, "0x00000024\t inv;"},
        InstructionCase{{0xFD, 0x02, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
                        "0x00000024\t tbl\t0x00000001\t0xffffffff;"},
        InstructionCase{{0xE2, 0x58, 0, 0, 0, 3}, "0x00000024\tcall\t0x00000058\t3;"},
        InstructionCase{{0xE3, 1, 0, 0, 0, 2, 0, 0, 0}, "0x00000024\t jmp\t0x00000001\t0x00000002;"},
        InstructionCase{{0xE7, 200}, "0x00000024\t srw\t200;"},
        InstructionCase{{0xE8, 255, 7, 0, 0, 0}, "0x00000024\tssvi\t255\t0x00000007;"},
        InstructionCase{{0xE9, 2, 6}, "0x00000024\tssvr\t2\t%ESP;"},
        InstructionCase{{0xEA, 1, 9}, "0x00000024\t sad\t%EBX\t9;"},
        InstructionCase{{0xEB, 4, 0}, "0x00000024\tstos\t%EIP\t0;"},
        InstructionCase{{0xF0, 3, 0, 0, 0, 0x20}, "0x00000024\trwup\t%EDX\t0x20000000;"},
        InstructionCase{{0x2F, 5}, "0x00000024\t bnt\t%EBP;"},
        InstructionCase{{0xE5, 0xEF, 0xBE, 0xAD, 0xDE}, "0x00000024\tspvi\t0xdeadbeef;"},
        InstructionCase{{0x34}, "0x00000024\t spf;"},
        InstructionCase{{0xFE}, "0x00000024\thalt;"}));

TEST(Disassembler, InstructionJsonAndXmlForms)
{
    // The add takes three bytes, so the nop follows at 39. Having no operands, the nop shows that
    // an empty argument list is still opened and closed. Addresses and opcodes are decimal here,
    // unlike in the text form.
    const std::vector<uint8_t> image = codeImage({0x01, 0x00, 0x07, 0xFF});
    const std::string json = document(image, DocumentKind::Json);
    EXPECT_NE(json.find("    \"text\":    [\n"
                        "        {\n"
                        "            \"EIP\": 36,\n"
                        "            \"opcode\": 1,\n"
                        "            \"opname\": \"add\",\n"
                        "            \"args\": [\n"
                        "                \"%EAX\",\n"
                        "                \"NaN\"\n"
                        "            ]\n"
                        "        },\n"
                        "        {\n"
                        "            \"EIP\": 39,\n"
                        "            \"opcode\": 255,\n"
                        "            \"opname\": \"nop\",\n"
                        "            \"args\": [\n"
                        "            ]\n"
                        "        }\n"
                        "    ],\n"),
              std::string::npos)
        << json;
    const std::string xml = document(image, DocumentKind::Xml);
    EXPECT_NE(xml.find("    <text>\n"
                       "        <instruction eip=\"36\" opcode=\"1\" opname=\"add\">\n"
                       "            <argument value=\"%EAX\" />\n"
                       "            <argument value=\"NaN\" />\n"
                       "        </instruction>\n"
                       "        <instruction eip=\"39\" opcode=\"255\" opname=\"nop\">\n"
                       "        </instruction>\n"
                       "\n"
                       "    </text>\n"),
              std::string::npos)
        << xml;
}
