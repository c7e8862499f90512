/*
 * Builds small images with ImageAssembler, has Disassembler write each as JSON, XML or text, and
 * checks exact fragments of the result. Whole documents go to json_problems and xml_problems,
 * where an empty string means that nothing wrong was found. document() is the way from image bytes
 * to finished document and can hand back the damage that write() returned. The later tests cut an
 * image at successive lengths, claim huge counts or overwrite random bytes. Expected offsets
 * follow from the layout: code starts at byte 36, and a section begins with a 4-byte header.
 */
#include "Disassembler.h"
#include "DisassemblySample.h"
#include "ImageAssembler.h"
#include "MarkupCheck.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

// The extensions of an image and images that are damaged or hostile: every
// document stays well-formed, and one about a damaged image says so.

namespace {

// The caller gets the document text even when a read failed, since damage is a return value of
// write() and not an exception here. Without a pointer the damage report is dropped.
std::string document(const std::vector<uint8_t> &image, DocumentKind kind, ReadDamage *damage = nullptr)
{
    std::ostringstream out;
    const ReadDamage found = Disassembler(image.data(), image.size()).write(out, kind, "0.5.0");
    if (damage)
        *damage = found;
    return out.str();
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// Appends the least significant byte first, the order used by the 32-bit fields of an image:
// 0x01020304 becomes 4, 3, 2, 1.
void put32(std::vector<uint8_t> &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Gives an image of four sections for the truncation test: code, pool, symbols and debug data. The
// sto takes 6 bytes from address 36, so the debug location from 36 to 42 covers exactly that
// instruction.
std::vector<uint8_t> sample()
{
    ImageAssembler a;
    a.op("sto", {1, 7}).op("cpy", {0, 1}).op("halt");
    const uint32_t hi = a.literal("hi");
    a.numberArray({5});
    a.literalArray({hi});
    a.debugFile("main.zos");
    a.debugLocation(36, 42, 0, 1, 1, 1, 9);
    return a.build();
}

} // namespace

// setDebug(true) with neither a file nor a location gives a debug section whose two lists are
// empty. Both lists must still be opened and closed, or the JSON and XML would no longer parse.
TEST(DisassemblerExtensions, DebugSymbolsWithoutFiles)
{
    ImageAssembler a;
    a.op("halt");
    a.setDebug(true);
    const std::vector<uint8_t> image = a.build();
    const std::string json = document(image, DocumentKind::Json);
    EXPECT_TRUE(contains(json, "                \"files\":    [\n"
                               "\n"
                               "                ],\n"
                               "                \"debug_loc\":    [\n"
                               "\n"
                               "                ]\n"))
        << json;
    const std::string xml = document(image, DocumentKind::Xml);
    EXPECT_TRUE(contains(xml, "<filetable count=\"0\">\n                </filetable>\n")) << xml;
    EXPECT_TRUE(contains(document(image, DocumentKind::Text), "/* Debug Symbols (0 files, 0) */\n\n.files\n\n\n.symbols\n\n"));
    EXPECT_EQ(json_problems({json}), "");
    EXPECT_EQ(xml_problems({xml}), "");
}

TEST(DisassemblerExtensions, LiteralArrayElementWithoutLiteral)
{
    ImageAssembler a;
    a.op("halt");
    const uint32_t hi = a.literal("hi");
    // The first element names the literal at offset 0 and resolves to its text. No record has
    // offset 40, so the second element is written with type -1 instead, and the array keeps its
    // two elements.
    a.literalArray({hi, 40});
    // An array whose record names itself is no literal either.
    const uint32_t self = a.literalArray({0});
    a.record(self, 2, 1);
    std::vector<uint8_t> image = a.build();

    const std::string json = document(image, DocumentKind::Json);
    EXPECT_TRUE(contains(json, "                        \"array\":    [\n"
                               "                            {\"type\": 1, \"offset\": 0, \"literal\": \"hi\"},\n"
                               "                            {\"type\": -1}\n"
                               "                        ]\n"))
        << json;
    const std::string xml = document(image, DocumentKind::Xml);
    EXPECT_TRUE(contains(xml, "                    <symbol type=\"-1\" />\n")) << xml;
    // In text, the unresolved element becomes an error line between the opening and closing marks
    // of the array, and the output goes on after it.
    EXPECT_TRUE(contains(document(image, DocumentKind::Text),
                         "/* Array of literals  --> */\nhi\t /* Literal@0 */\n"
                         "Data section error: unknown symbol type -1\n/* <-- Array of literals */\n"));
    EXPECT_EQ(json_problems({json}), "");
    EXPECT_EQ(xml_problems({xml}), "");
}

TEST(DisassemblerExtensions, RecordsOfUnknownTypeAndRepeatedOffsets)
{
    ImageAssembler a;
    a.op("halt");
    a.literal("first");
    a.record(0, 3, 1);           // same offset again: the first record stays
    // As a signed 32-bit number 0xFFFFFFF9 is 0xFFFFFFF9 - 2^32 = -7. The entry holds nothing but
    // this type, so the offset 0x100 does not show in the output.
    a.record(0x100, 0xFFFFFFF9, 0); // type printed as a signed number
    const std::vector<uint8_t> image = a.build();

    const std::string json = document(image, DocumentKind::Json);
    EXPECT_TRUE(contains(json, "{\"type\": 1, \"offset\": 0, \"literal\": \"first\"},\n"
                               "                    {\"type\": -7}\n"))
        << json;
    EXPECT_TRUE(contains(document(image, DocumentKind::Xml), "<symbol type=\"-7\" />"));
    const std::string text = document(image, DocumentKind::Text);
    // The heading counts records, not entries: the repeated offset is one of the three, although
    // the JSON above goes straight from the first literal to type -7.
    EXPECT_TRUE(contains(text, "/* Data Symbols (3) */")) << text;
    EXPECT_TRUE(contains(text, "Data section error: unknown symbol type -7\n"));
}

TEST(DisassemblerExtensions, SymbolHeaderCountsTwelveByteRecords)
{
    ImageAssembler a;
    a.op("halt");
    a.literal("ab");
    a.literal("cd");
    std::vector<uint8_t> image = a.build();
    const std::string text = document(image, DocumentKind::Text);
    // The halt ends at 37, then the pool takes a 4-byte header and two literals of 3 bytes each,
    // so TS starts at 47, which is 0x2f. Its 24 bytes at 12 per record give two symbols.
    EXPECT_TRUE(contains(text, "/* Entry TS, 0x0000002f, 24 */\n\n.entry\n\n/* Data Symbols (2) */\n")) << text;

    // A partial record after the whole ones is not read as a record.
    ImageAssembler b;
    b.op("halt");
    b.literal("ab");
    std::vector<uint8_t> body;
    // One whole record in the order offset, type, count: a literal of 2 characters at offset 0.
    for (uint32_t word : {0u, 1u, 2u})
        put32(body, word);
    // Half a record more makes 18 bytes, and 18 / 12 rounds down to one symbol.
    body.insert(body.end(), {9, 9, 9, 9, 9, 9});
    b.extraSection("TS", body);
    image = b.build();
    const std::string json = document(image, DocumentKind::Json);
    EXPECT_EQ(json_problems({json}), "");
    // This is the second TS of the image. The first starts at 44 and takes 4 + 12 bytes, so the
    // added one is found at 60, or 0x3c.
    EXPECT_TRUE(contains(document(image, DocumentKind::Text), "/* Entry TS, 0x0000003c, 18 */\n\n.entry\n\n"
                                                              "/* Data Symbols (1) */\n\n.symbols\n\nab\t"));
}

TEST(DisassemblerExtensions, UnknownExtensionTypeKeepsJsonValid)
{
    ImageAssembler a;
    a.op("halt");
    // The halt at 36 is followed by the header of an empty TS at 37 to 40, so this section lands
    // at 41.
    a.extraSection("XY", {1, 2, 3});
    const std::vector<uint8_t> image = a.build();
    const std::string json = document(image, DocumentKind::Json);
    // A data key without a value would not parse, so null stands where the contents would be. The
    // size is still given.
    EXPECT_TRUE(contains(json, "            \"type\": \"XY\",\n"
                               "            \"address\": 41,\n"
                               "            \"size\":3,\n"
                               "            \"data\":\n"
                               "            null\n"
                               "        }\n"
                               "    ]\n"
                               "}\n"))
        << json;
    const std::string xml = document(image, DocumentKind::Xml);
    EXPECT_TRUE(contains(xml, "        <extension type=\"XY\" address=\"41\" size=\"3\">\n"
                              "        </extension>\n"))
        << xml;
    EXPECT_TRUE(contains(document(image, DocumentKind::Text),
                         "/* Entry XY, 0x00000029, 3 */\n\n.entry\n\n /* Unknown entry type!!! */ \n"));
    EXPECT_EQ(json_problems({json}), "");
    EXPECT_EQ(xml_problems({xml}), "");
}

TEST(DisassemblerExtensions, HostileBytesAreEscaped)
{
    ImageAssembler a;
    a.op("halt");
    const char hostile[] = "q\"b\\s</x>&'\x01\n\t\x7f\xff\xc3\xa9\x00z";
    // sizeof also counts the terminating zero of the array, so one is taken off. Building the
    // string from the pointer alone would stop at the zero before the z and lose the end of the
    // literal.
    a.literal(std::string(hostile, sizeof hostile - 1));
    a.literal("\"");
    a.debugFile("dir/\"odd\"<name>\x02.zos");
    a.debugLocation(36, 37, 0, 1, 1, 1, 2);
    // Section tags are printed as type values, so they need the same escaping as literals and file
    // names.
    a.extraSection(std::string("\"\x01", 2), {});
    a.extraSection(std::string("<&", 2), {});
    const std::vector<uint8_t> image = a.build();

    const std::string json = document(image, DocumentKind::Json);
    // The byte 0xff is not valid UTF-8 on its own and comes out as U+00FF, the bytes c3 bf, while
    // the valid pair c3 a9 passes unchanged. The z at the end shows that a zero byte does not end
    // the literal.
    EXPECT_TRUE(contains(json, "\"literal\": \"q\\\"b\\\\s</x>&'\\u0001\\n\\t\x7f\xc3\xbf\xc3\xa9\\u0000z\"")) << json;
    EXPECT_TRUE(contains(json, "\"literal\": \"\\\"\"")) << json;
    EXPECT_TRUE(contains(json, "\"dir/\\\"odd\\\"<name>\\u0002.zos\"")) << json;
    EXPECT_TRUE(contains(json, "\"type\": \"\\\"\\u0001\"")) << json;
    const std::string xml = document(image, DocumentKind::Xml);
    // XML 1.0 cannot carry the characters 0 and 1 even as references, so both become U+FFFD.
    // Newline and tab are written as references, because a parser turns the raw characters into
    // spaces inside an attribute.
    EXPECT_TRUE(contains(xml, "value=\"q&quot;b\\s&lt;/x&gt;&amp;'\xef\xbf\xbd&#10;&#9;\x7f\xc3\xbf\xc3\xa9\xef\xbf\xbdz\""))
        << xml;
    EXPECT_TRUE(contains(xml, "<extension type=\"&lt;&amp;\"")) << xml;
    EXPECT_EQ(json_problems({json}), "");
    EXPECT_EQ(xml_problems({xml}), "");
}

// The opcode is at 36 and the register at 37, so the constant is missing from 38 on, which is
// 0x26. It is printed as zero, the open lists are closed, and the error follows as the last entry.
TEST(DisassemblerExtensions, InstructionCutByTheImageEnd)
{
    ImageAssembler a;
    a.raw({0xE1, 0x00});
    std::vector<uint8_t> image = a.build();
    image.resize(image.size() - 4); // no extensions: the image ends inside `sto`
    ReadDamage damage;
    const std::string json = document(image, DocumentKind::Json, &damage);
    EXPECT_TRUE(damage.found);
    EXPECT_EQ(damage.offset, 38u);
    EXPECT_TRUE(contains(json, "                \"%EAX\",\n"
                               "                \"0x00000000\"\n"
                               "            ]\n"
                               "        }\n"
                               "    ],\n"
                               "    \"data\": 0,\n"
                               "    \"error\": \"damaged image: read past the end of the image at 0x00000026\"\n"
                               "}\n"))
        << json;
    EXPECT_TRUE(contains(document(image, DocumentKind::Xml),
                         "    <data size=\"0\" />\n"
                         "    <error message=\"damaged image: read past the end of the image at 0x00000026\" />\n"
                         "</zorv>\n"));
    EXPECT_TRUE(contains(document(image, DocumentKind::Text),
                         "0x00000024\t sto\t%EAX\t0x00000000;\n\n.data: /* 0 bytes */\n\n"
                         "\n/* damaged image: read past the end of the image at 0x00000026 */\n"));
}

TEST(DisassemblerExtensions, EveryTruncationGivesAValidDocumentThatSaysSo)
{
    const std::vector<uint8_t> full = sample();
    // Cuts at a section boundary leave an image that is merely shorter.
    std::vector<size_t> boundaries;
    // Walks the section headers from byte 8: a 2-byte tag, then a 2-byte size with the low byte
    // first. The next header lies 4 + size bytes further on, which is also where the current
    // section ends. The loop condition keeps the reads of tag and size inside the image.
    for (size_t at = 8; at + 4 <= full.size(); at += 4 + (full[at + 2] | full[at + 3] << 8))
        boundaries.push_back(at + 4 + (full[at + 2] | full[at + 3] << 8));
    // The loop below trusts this list to tell whole images from damaged ones, so a walk that lost
    // its way must stop the test here.
    ASSERT_EQ(boundaries.size(), 4u);
    ASSERT_EQ(boundaries.back(), full.size());
    std::vector<std::string> json, xml;
    // At 36 the vector table is whole but the code is gone. The last round uses the full image,
    // whose size is itself a boundary and so must give no damage.
    for (size_t size = 36; size <= full.size(); ++size) {
        const std::vector<uint8_t> image(full.begin(), full.begin() + long(size));
        ReadDamage damage;
        json.push_back(document(image, DocumentKind::Json, &damage));
        xml.push_back(document(image, DocumentKind::Xml));
        const bool boundary = std::find(boundaries.begin(), boundaries.end(), size) != boundaries.end();
        EXPECT_EQ(damage.found, !boundary) << "cut at " << size;
        // The flag and the error entry must agree in both directions: a cut at a boundary must not
        // bring an error entry either.
        EXPECT_EQ(contains(json.back(), "\"error\": \"damaged image: "), damage.found) << "cut at " << size;
        EXPECT_EQ(contains(xml.back(), "<error message=\"damaged image: "), damage.found) << "cut at " << size;
        EXPECT_EQ(contains(document(image, DocumentKind::Text), "/* damaged image: "), damage.found);
    }
    EXPECT_EQ(json_problems(json), "");
    EXPECT_EQ(xml_problems(xml), "");
}

TEST(DisassemblerExtensions, HugeCountsEndAtTheImageEnd)
{
    std::vector<std::vector<uint8_t>> images;
    // Neither record repeats offset 0 of the literal, so neither is dropped as a duplicate. Offset
    // plus length would wrap in 32 bits, as 0xFFFFFFF0 + 16 gives 0, and a bounds check done that
    // way could let such an item pass.
    for (uint32_t type : {1u, 2u, 3u}) { // a pool item far beyond the pool, and one of 4G bytes
        ImageAssembler a;
        a.op("halt");
        a.literal("x");
        a.record(0xFFFFFFF0, type, 2);
        a.record(1, type, 0xFFFFFFFF);
        images.push_back(a.build());
    }
    // The first word of a debug section is its file count. One body claims 0xFFFFFFFF files with
    // nothing behind it, one claims no files and has the huge number in the next word, and one
    // claims a single file whose entry starts with a huge number.
    std::vector<uint8_t> debug;
    put32(debug, 0xFFFFFFFF);
    std::vector<uint8_t> entries;
    put32(entries, 0);
    put32(entries, 0xFFFFFFFF);
    std::vector<uint8_t> path;
    put32(path, 1);
    put32(path, 0xFFFFFFF0);
    for (const auto &body : {debug, entries, path}) {
        ImageAssembler a;
        a.op("halt");
        a.extraSection("DS", body);
        images.push_back(a.build());
    }
    {
        ImageAssembler a; // declared size beyond the image
        a.op("halt");
        std::vector<uint8_t> image = a.build();
        // The size bytes FF FF claim 65535 bytes, but only four follow the section header.
        image.insert(image.end(), {'D', 'S', 0xFF, 0xFF, 1, 0, 0, 0});
        images.push_back(image);
    }
    std::vector<std::string> json, xml;
    for (const auto &image : images) {
        ReadDamage damage;
        json.push_back(document(image, DocumentKind::Json, &damage));
        xml.push_back(document(image, DocumentKind::Xml));
        EXPECT_TRUE(damage.found) << json.back();
    }
    EXPECT_EQ(json_problems(json), "");
    EXPECT_EQ(xml_problems(xml), "");
}

// Random damage anywhere in a full image (sections, counts, pool, code):
// every document stays well-formed and every read stays inside the image
// (the sanitizer build checks the latter).
TEST(DisassemblerExtensions, RandomlyDamagedImagesGiveValidDocuments)
{
    const std::vector<uint8_t> valid = disassembly_sample_image();
    // The standard fixes the output of mt19937, so this seed gives the same 300 images in every
    // run. A library distribution in place of the remainders could give other values on another
    // platform.
    std::mt19937 random(7);
    std::vector<std::string> json, xml;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> image = valid;
        const int flips = 1 + int(random() % 6);
        // One to six bytes are overwritten. Positions start at 8, so the first eight bytes keep
        // their values.
        for (int i = 0; i < flips; ++i)
            image[8 + random() % (image.size() - 8)] = uint8_t(random());
        // Every fourth round also shortens the image, to between 12 bytes and one less than its
        // full size, so the cut can fall inside the vector table.
        if (round % 4 == 0)
            image.resize(12 + random() % (image.size() - 12));
        json.push_back(document(image, DocumentKind::Json));
        xml.push_back(document(image, DocumentKind::Xml));
        // The text result is dropped, as there is no markup to check, but the call still runs the
        // reads of that format. Damage is not asserted, because a changed byte can leave an image
        // that reads to its end.
        document(image, DocumentKind::Text);
    }
    EXPECT_EQ(json_problems(json), "");
    EXPECT_EQ(xml_problems(xml), "");
}
