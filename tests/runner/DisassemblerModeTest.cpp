/*
 * Runs velmora-zdb as a child process and checks its exit code, standard output and standard
 * error, so options and input handling are covered along with the document. The undamaged sample
 * is compared byte for byte with golden files, while the damaged and hostile images are checked
 * for valid markup and a few fragments. Damage does not change the exit code: it stays 0, and the
 * fault shows on standard error and in the document.
 */
#include "ChildProcess.h"
#include "DisassemblySample.h"
#include "ImageAssembler.h"
#include "MarkupCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

// velmora-zdb -d as the IDE and people run it: the image from a file or
// standard input, the document on standard output or in the -o file.

namespace {

const std::string Zdb = std::string(ZORV_BIN_DIR) + "/velmora-zdb";
const std::string GoldenDir = std::string(ZORV_TEST_DATA) + "/disasm/";

std::string asText(const std::vector<uint8_t> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Binary mode keeps line ends as they are for the byte comparison. A file that cannot be opened
// reads as an empty string, so a missing golden file shows up as a mismatch.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

} // namespace

TEST(DisassemblerMode, DocumentsFromFileAndStandardInput)
{
    TemporaryDirectory directory;
    const std::string image = asText(disassembly_sample_image());
    const std::string path = directory.write("sample.zcs", image);
    struct Case {
        std::vector<std::string> args;
        bool fromStdin;
        std::string golden;
    };
    // Without -j or -x the format is text. Standard input is read when the path is left out or is
    // a single dash, and a dash as output means standard output.
    const Case cases[] = {
        {{"-d", path}, false, "sample.txt"},
        {{"-j", "-d", path}, false, "sample.json"},
        {{"-x", "-d", path}, false, "sample.xml"},
        {{"-d"}, true, "sample.txt"},
        {{"-jd", "-"}, true, "sample.json"},
        {{"--xml", "--disassembler"}, true, "sample.xml"},
        {{"--disassembler", "--output=-", "-j"}, true, "sample.json"},
    };
    for (const Case &c : cases) {
        // Cases with a path get empty input, so a run that ignored the path could not produce the
        // golden document.
        const ChildResult result = runChild(Zdb, c.args, withInput(c.fromStdin ? image : std::string()));
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << c.golden << result.err;
        EXPECT_EQ(result.err, "") << c.golden;
        EXPECT_EQ(result.out, readFile(GoldenDir + c.golden)) << c.golden;
    }
}

TEST(DisassemblerMode, DocumentIntoTheOutputFile)
{
    TemporaryDirectory directory;
    const std::string path = directory.write("sample.zcs", asText(disassembly_sample_image()));
    const std::string output = directory.path() + "/sample.xml";
    const ChildResult result = runChild(Zdb, {"-x", "-d", "-o", output, path});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(readFile(output), readFile(GoldenDir + "sample.xml"));
}

// The image passes the loader but its debug section claims more bytes than
// follow: the document is still complete, says so, and the fault is reported.
TEST(DisassemblerMode, DamagedImageIsReportedInTheDocumentAndTheLog)
{
    std::vector<uint8_t> image = disassembly_sample_image();
    // The position holds for this sample only. The two asserts stop the test if the layout has
    // moved, before a wrong byte is changed.
    const size_t ds = 183; // the "DS" tag of the sample
    ASSERT_EQ(image[ds], 'D');
    ASSERT_EQ(image[ds + 1], 'S');
    // The section header takes 4 bytes, so this is the low byte of the file count.
    image[ds + 4] = 3; // three files, but only two are there
    std::vector<std::string> json, xml;
    for (const char *format : {"-j", "-x"}) {
        const ChildResult result = runChild(Zdb, {format, "-d"}, withInput(asText(image)));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.err.find("asm error: segmentation fault at 0x"), std::string::npos) << result.err;
        EXPECT_NE(result.out.find("damaged image: read past the end of the image at"), std::string::npos)
            << result.out;
        (format[1] == 'j' ? json : xml).push_back(result.out);
    }
    EXPECT_EQ(json_problems(json), "");
    EXPECT_EQ(xml_problems(xml), "");
}

TEST(DisassemblerMode, HostileImageGivesValidDocuments)
{
    ImageAssembler a;
    // Register 9 does not exist, so the argument is written as NaN. It has to be a quoted string,
    // because a bare NaN is not valid JSON.
    a.op("sto", {9, 1});
    a.literal("<\"&'>\x01\xfe");
    a.debugFile("\"quoted\"\n<dir>");
    a.extraSection("??", {1, 2});
    const std::string image = asText(a.build());
    const ChildResult json = runChild(Zdb, {"-j", "-d"}, withInput(image));
    const ChildResult xml = runChild(Zdb, {"-x", "-d"}, withInput(image));
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(xml.exitCode, 0);
    EXPECT_NE(json.out.find("\"NaN\""), std::string::npos);
    EXPECT_EQ(json_problems({json.out}), "");
    EXPECT_EQ(xml_problems({xml.out}), "");
}
