/*
 * Emits code by calling the generator directly, with no parser in front, links it and checks the
 * finished image. A typical test opens a function, emits into the fixture's stream, closes the
 * function and then asks link() for a decoded report or linkError() for the message. That order
 * matters, because the addresses of functions declared earlier by prototype are settled at the
 * link. Many expected numbers follow from one layout: a 12-byte header, 24 bytes for six vectors,
 * then instructions from address 36. The later tests push sections and the debug table to their
 * 16-bit limits and damage images on purpose.
 */
#include "GeneratorFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>

using namespace zorv;
using namespace zorv::test;
using isa::EAX;

namespace {

// `var main() { return 0; }` as the generator sees it.
void mainReturningZero(GeneratorFixture &f)
{
    f.beginFunction("main");
    f.gen.emitSto(EAX, 0, f.out);
    f.gen.returnStatement(f.out);
    f.endFunction();
}

} // namespace

// The base layout behind the other tests. The length field 0x25 is 37: 24 bytes of vectors plus 13
// of code, namely a 6-byte store, a 6-byte jump and a 1-byte halt. The return is that jump, and it
// leads to the halt at 36 + 6 + 6 = 48.
TEST(LinkerTest, SmallestImage)
{
    GeneratorFixture f;
    mainReturningZero(f);
    const ImageReport report = f.link();
    EXPECT_EQ(report.flags, 0);
    EXPECT_EQ(report.vectors[0], 36u);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(report.vectors[i], 0u);
    EXPECT_FALSE(report.hasPool);
    EXPECT_FALSE(report.hasDebug);
    EXPECT_EQ(report.listing(), "sto EAX, 0\nsto EIP, 48\nhalt\n");
    EXPECT_EQ(f.bytes().size(), report.codeEnd + 4u);
    // The length 12 is passed because the bytes contain zeros, and the literal is split before BC
    // because the hex escape would otherwise swallow those two letters.
    EXPECT_EQ(f.bytes().substr(0, 12), std::string("\xFE\xFF\xA1\xA0\x05\x00\x00\x00" "BC\x25\x00", 12));
    EXPECT_EQ(f.gen.textSize(), 13u);
    EXPECT_EQ(f.gen.sizeSummary(false), "13 / 0 / 0");
    EXPECT_EQ(f.gen.sizeSummary(true), "     text     data      bss\n       13        0        0\n");
}

TEST(LinkerTest, DebugImageCarriesRelativePaths)
{
    GeneratorFixture f(0, true);
    f.beginFunction("main");
    // No object lives at this address. The pointer serves purely as a key that pairs beginNode
    // with endNode, so it can be used again once the earlier pair is closed.
    const auto *node = reinterpret_cast<const ZorvNode *>(0x10);
    std::string error;
    f.gen.beginNode(node, {"/project/lib/util.zos", 3, 1, 3, 8}, f.out);
    f.gen.emitSto(EAX, 1, f.out);
    ASSERT_TRUE(f.gen.endNode(node, f.out, error));
    f.gen.beginNode(node, {"/project/main.zos", 5, 2, 6, 1}, f.out);
    f.gen.emitSto(EAX, 2, f.out);
    ASSERT_TRUE(f.gen.endNode(node, f.out, error));
    f.gen.beginNode(node, {"/elsewhere/x.zos", 1, 1, 1, 1}, f.out);
    f.gen.emitSto(EAX, 3, f.out);
    ASSERT_TRUE(f.gen.endNode(node, f.out, error));
    f.endFunction();
    // The script's own directory, /project, is the base for the stored file names, so a file
    // outside it gets a name that climbs out with "..".
    const ImageReport report = f.link("/project/main.zos");
    EXPECT_EQ(report.flags, 1);
    ASSERT_TRUE(report.hasDebug);
    EXPECT_EQ(report.debugFiles, (std::vector<std::string>{"lib/util.zos", "main.zos", "../elsewhere/x.zos"}));
    ASSERT_EQ(report.debugLocations.size(), 3u);
    const DebugLocation &second = report.debugLocations[1];
    // End addresses are exclusive: the first store covers 36 to 42 and the second one 42 to 48.
    EXPECT_EQ(second.start, 42u);
    EXPECT_EQ(second.end, 48u);
    EXPECT_EQ(second.file, 1u);
    EXPECT_EQ(second.firstLine, 5u);
    EXPECT_EQ(second.firstColumn, 2u);
    EXPECT_EQ(second.lastLine, 6u);
    EXPECT_EQ(second.lastColumn, 1u);
}

TEST(LinkerTest, RelativeScriptPathsAreResolvedFromTheWorkingDirectory)
{
    GeneratorFixture f(0, true);
    f.beginFunction("main");
    const auto *node = reinterpret_cast<const ZorvNode *>(0x10);
    std::string error;
    // The empty name has to stay empty and not turn into a path relative to the script.
    for (const char *file : {"proj/inc/a.zos", "proj/main.zos", ""}) {
        f.gen.beginNode(node, {file, 1, 1, 1, 1}, f.out);
        f.gen.emitSto(EAX, 1, f.out);
        ASSERT_TRUE(f.gen.endNode(node, f.out, error));
    }
    f.endFunction();
    const ImageReport report = f.link("proj/main.zos");
    EXPECT_EQ(report.debugFiles, (std::vector<std::string>{"inc/a.zos", "main.zos", ""}));
}

// Initialisers are collected apart from function code and written after it. Execution starts at
// that block, which ends with a jump to main.
TEST(LinkerTest, GlobalInitialisationRunsBeforeMain)
{
    GeneratorFixture f;
    f.gen.declareVariable("g", 7, f.out);
    mainReturningZero(f);
    const ImageReport report = f.link();
    EXPECT_EQ(report.vectors[5], 4u);
    // Main fills 36 to 49, so the block begins at 49 and vector 0 names it instead of main.
    EXPECT_EQ(report.vectors[0], 49u);
    EXPECT_EQ(report.listing(), "sto EAX, 0\nsto EIP, 48\nhalt\n"
                                "sto EAX, 7\nrwup EAX, 536870912\nsto EIP, 36\n");
    EXPECT_EQ(f.gen.bssSize(), 4u);
    EXPECT_EQ(f.gen.textSize(), 31u);
    EXPECT_EQ(report.codeEnd - 12, 24 + f.gen.textSize());

    // An assignment outside any function goes to the same block.
    GeneratorFixture g;
    g.gen.declareVariable("h", 1, g.out);
    ASSERT_TRUE(g.gen.storeVariable("h", EAX, g.out));
    // Position 36 is still the first code address: neither store has reached the stream, since
    // both wait in the block until the link.
    EXPECT_EQ(g.pos(), 36u);
    mainReturningZero(g);
    EXPECT_NE(g.link().listing().find("rwup EAX, 536870912\nrwup EAX, 536870912\n"), std::string::npos);
}

TEST(LinkerTest, DataPoolAndSymbols)
{
    GeneratorFixture f;
    std::string error;
    // Asking twice for the same literal must give one pool entry, so only two symbols exist once
    // the array is added.
    f.gen.stringLiteralAddress("\"ab\"");
    f.gen.stringLiteralAddress("\"ab\"");
    ASSERT_TRUE(f.gen.defineNumberArray("n", {1, 2}, error));
    mainReturningZero(f);
    const ImageReport report = f.link();
    ASSERT_TRUE(report.hasPool);
    // Offsets 0 to 2 hold the string and its terminator, offset 3 the array's element count in one
    // byte, then come two 4-byte little-endian numbers: 3 + 1 + 8 = 12.
    EXPECT_EQ(report.pool, std::string("ab\0\x02\x01\0\0\0\x02\0\0\0", 12));
    ASSERT_EQ(report.symbols.size(), 2u);
    EXPECT_EQ(report.symbols[0].type, 1u);
    EXPECT_EQ(report.symbols[0].offset, 0u);
    EXPECT_EQ(report.symbols[0].size, 2u);
    EXPECT_EQ(report.symbols[1].type, 3u);
    EXPECT_EQ(report.symbols[1].offset, 3u);
    EXPECT_EQ(report.symbols[1].size, 2u);
    EXPECT_EQ(f.gen.dataSize(), 12u);
}

// A literal stored before the header is written must not survive into the image, so the header has
// to come before code whose literals count.
TEST(LinkerTest, WriteHeaderDropsWhatPreprocessingPlacedInThePool)
{
    CodeGenerator gen;
    gen.stringLiteralAddress("\"early\"");
    std::stringstream out;
    gen.writeHeader(out, false, true);
    EXPECT_TRUE(gen.dataPool().empty());
    EXPECT_EQ(out.str().substr(6, 2), std::string("\x02\x00", 2)) << "second writer flag";
}

TEST(LinkerTest, PrototypeCallsAreFixedUp)
{
    GeneratorFixture f;
    std::string error;
    ASSERT_TRUE(f.gen.beginFunction("f", {}, {}, true, f.out, error));
    f.beginFunction("main");
    f.gen.prepareCall("f", f.out, error);
    ASSERT_TRUE(f.gen.callFunction("f", {}, f.out, error)) << error;
    f.endFunction();
    // Main is closed and f is not yet open, so the current position is f's entry address, which
    // the link has to write into the earlier call.
    const uint32_t address = f.pos();
    f.beginFunction("f");
    f.endFunction();
    const ImageReport report = f.link();
    EXPECT_EQ(report.listing(), "spvr EBP\nspvr EIP\ncall " + std::to_string(address) + ", 2\nhalt\nret\n");
}

TEST(LinkerTest, UnresolvedNamesFailTheLink)
{
    GeneratorFixture noMain;
    noMain.beginFunction("f");
    noMain.endFunction();
    EXPECT_EQ(noMain.linkError(), "undefined reference to 'main'");

    // A prototype that is called but never defined.
    GeneratorFixture proto;
    std::string error;
    proto.gen.beginFunction("f", {}, {}, true, proto.out, error);
    proto.beginFunction("main");
    proto.gen.prepareCall("f", proto.out, error);
    proto.gen.callFunction("f", {}, proto.out, error);
    proto.endFunction();
    EXPECT_EQ(proto.linkError(), "undefined reference to f");

    // A function address taken from a prototype that never gets a body.
    GeneratorFixture address(1);
    address.gen.beginFunction("tick", {}, {}, true, address.out, error);
    address.beginFunction("main");
    address.gen.loadFunctionAddress("tick", address.out);
    address.gen.push(EAX, true, address.out);
    address.endFunction();
    EXPECT_EQ(address.linkError(), "undefined reference to tick");

    // A special handler that is called but never written.
    GeneratorFixture special;
    special.beginFunction("main");
    special.gen.prepareCall("_msg", special.out, error);
    // The call itself succeeds without any declaration of _msg; the missing body is noticed later,
    // by the link.
    ASSERT_TRUE(special.gen.callFunction("_msg", {}, special.out, error)) << error;
    special.endFunction();
    EXPECT_EQ(special.linkError(), "undefined reference to _msg");
}

TEST(LinkerTest, OversizedSectionsFailInsteadOfTruncating)
{
    GeneratorFixture code;
    code.beginFunction("main");
    // A NOP is one byte, so the section is 24 + 70000 + 1 for the closing halt = 70025 bytes.
    for (int i = 0; i < 70000; ++i)
        code.gen.emitOp(isa::NOP, code.out);
    code.endFunction();
    EXPECT_EQ(code.linkError(),
              "the code section is 70025 bytes, more than the image format's limit of 65535 bytes");

    GeneratorFixture pool;
    pool.gen.stringLiteralAddress("\"" + std::string(70000, 'x') + "\"");
    mainReturningZero(pool);
    EXPECT_EQ(pool.linkError(), "the data pool is 70001 bytes, more than the image format's limit of 65535 bytes");

    // A callee placed at 65536 is out of reach of `call`.
    GeneratorFixture far;
    std::string error;
    far.gen.beginFunction("f", {}, {}, true, far.out, error);
    far.beginFunction("main");
    far.gen.prepareCall("f", far.out, error);
    far.gen.callFunction("f", {}, far.out, error);
    // One-byte NOPs bring the position to exactly 65536. Main's halt takes that byte, so f starts
    // at 65537.
    while (far.pos() < 0x10000)
        far.gen.emitOp(isa::NOP, far.out);
    far.endFunction();
    far.beginFunction("f");
    far.endFunction();
    EXPECT_EQ(far.linkError(), "call target f at 65537 lies beyond the 65535-byte reach of a call");
}

namespace {

// A function whose code is `records` instructions, each with a debug
// location in `file`.
void functionWithLocations(GeneratorFixture &f, const std::string &name, const std::string &file, int records)
{
    f.beginFunction(name);
    const auto *node = reinterpret_cast<const ZorvNode *>(0x10);
    std::string error;
    for (int i = 0; i < records; ++i) {
        // Record i sits on line i + 1 and gets its own 6-byte store, so no record covers an empty
        // range of code.
        f.gen.beginNode(node, {file, uint32_t(i + 1), 1, uint32_t(i + 1), 9}, f.out);
        f.gen.emitSto(EAX, uint32_t(i), f.out);
        ASSERT_TRUE(f.gen.endNode(node, f.out, error)) << error;
    }
    f.endFunction();
}

// Reads the 16-bit little-endian length after the last "DS" in the image, or gives 0 when there is
// none. The casts to uint8_t keep bytes above 0x7F from being sign-extended.
uint16_t debugLength(const std::string &image)
{
    const size_t at = image.rfind("DS");
    return at == std::string::npos ? 0 : uint16_t(uint8_t(image[at + 2]) | uint8_t(image[at + 3]) << 8);
}

} // namespace

// The table's body is 8 bytes, 4 plus the name per file and 28 per record:
// 2,340 records in one file of a 3-character name take exactly 65,535 bytes
// and are written whole; a name one character longer does not fit, and the
// image keeps the locations of the whole functions that do.
TEST(LinkerTest, DebugTableAtTheLimitIsWholeAndOneByteMoreKeepsWholeFunctions)
{
    for (const std::string name : {"abc", "abcd"}) {
        SCOPED_TRACE(name);
        GeneratorFixture f(0, true);
        // The records are split evenly over two functions, because a table that is too large is
        // cut at function boundaries and not between records.
        functionWithLocations(f, "f", "/p/" + name, 1170);
        functionWithLocations(f, "main", "/p/" + name, 1170);
        const ImageReport report = f.link("/p/main.zos");
        ASSERT_TRUE(report.hasDebug);
        EXPECT_EQ(report.flags, 1);
        EXPECT_EQ(report.debugFiles, std::vector<std::string>{name});
        if (name.size() == 3) {
            EXPECT_EQ(debugLength(f.bytes()), 65535);
            EXPECT_EQ(report.debugLocations.size(), 2340u);
            EXPECT_TRUE(f.gen.linkWarnings().empty());
            continue;
        }
        // f's locations (8 + 8 + 1170 * 28 bytes) fit, main's do not.
        EXPECT_EQ(debugLength(f.bytes()), 32776);
        ASSERT_EQ(report.debugLocations.size(), 1170u);
        const uint32_t mainStart = report.vectors[0];
        for (const DebugLocation &location : report.debugLocations)
            EXPECT_LE(location.end, mainStart);
        // Leaving locations out is only a warning; the link still succeeds.
        EXPECT_EQ(f.gen.linkWarnings(),
                  std::vector<std::string>{
                      "the debug location table would be 65536 bytes, more than the image format's limit of "
                      "65535 bytes, so the image keeps the source locations of 1 of 2 functions; main has no "
                      "source stepping and can be debugged in the listing only"});
    }
}

// Functions whose locations fit are kept after one that does not; the file
// table holds only the files of the kept locations, and their indexes follow
// it. A location that spans several functions goes with the rest.
TEST(LinkerTest, OversizedDebugTableKeepsTheFunctionsThatFit)
{
    GeneratorFixture f(0, true);
    // Differs from the 0x10 used in the helper, because this location stays open while the helper
    // opens and closes its own.
    const auto *node = reinterpret_cast<const ZorvNode *>(0x20);
    f.gen.beginNode(node, {"/p/main.zos", 1, 1, 99, 1}, f.out);
    // With a, the table takes 8 + 9 + 28,000 = 28,017 bytes. b would add 39,209 and pass 65,535,
    // so it is left out, while main's 149 bytes still fit.
    functionWithLocations(f, "a", "/p/x.zos", 1000);
    functionWithLocations(f, "b", "/p/y.zos", 1400);
    functionWithLocations(f, "main", "/p/z.zos", 5);
    std::string error;
    ASSERT_TRUE(f.gen.endNode(node, f.out, error)) << error;
    const ImageReport report = f.link("/p/main.zos");
    ASSERT_TRUE(report.hasDebug);
    EXPECT_EQ(report.debugFiles, (std::vector<std::string>{"x.zos", "z.zos"}));
    ASSERT_EQ(report.debugLocations.size(), 1005u);
    EXPECT_EQ(report.debugLocations[999].file, 0u);
    // z.zos has index 1 and not 2, because y.zos left the table together with b.
    EXPECT_EQ(report.debugLocations[1000].file, 1u);
    EXPECT_EQ(report.debugLocations[1000].start, report.vectors[0]);
    ASSERT_EQ(f.gen.linkWarnings().size(), 1u);
    EXPECT_NE(f.gen.linkWarnings()[0].find("2 of 3 functions; b has no source stepping"), std::string::npos)
        << f.gen.linkWarnings()[0];
}

// Uses a real file because endIf takes back bytes already written. The dropped jump had 6 bytes,
// while the halt (1) and the TS section (4) that follow cover only 5 of them, so one stale byte
// would trail the image if the file were not cut to its final length.
TEST(LinkerTest, ImageFileEndsWithTheLastSection)
{
    const auto path = std::filesystem::temp_directory_path() / ("zorv_link_" + std::to_string(::getpid()) + ".zcs");
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        CodeGenerator gen;
        gen.setOptimizationLevel(1);
        gen.writeHeader(file, false, false);
        std::string error;
        gen.beginFunction("main", {}, {}, false, file, error);
        gen.beginIf(file);
        gen.emitSto(EAX, 1, file);
        gen.beginElse(file);
        gen.endIf(file);   // drops the 6-byte jump over the empty else part
        ASSERT_TRUE(gen.endFunction(file, error));
        ASSERT_TRUE(gen.link("/p/main.zos", file, error)) << error;
    }
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    const ImageReport report = ImageChecker::check(image);
    EXPECT_TRUE(report.ok()) << report.problemText() << report.listing();
}

// Starts from a good image and damages one property at a time, which shows that the checker
// notices each of these faults.
TEST(ImageCheckerTest, FindsBrokenImages)
{
    GeneratorFixture f;
    f.beginFunction("main");
    // Main is a jump to its own address 36, 6 bytes long with the operand from offset 38, followed
    // by a 1-byte halt.
    f.gen.jump(36, f.out);
    f.endFunction();
    f.link();
    const std::string good = f.bytes();

    // Offset 38 is the low byte of the jump target, so 0x25 turns 36 into 37. The code length at
    // offset 10 is 24 + 6 + 1 = 31; less 3, the code ends at 12 + 28 = 40, inside the jump.
    const struct {
        const char *what;
        std::string image;
        const char *problem;
    } cases[] = {
        {"trailing byte", good + "x", "1 bytes trail the last section"},
        {"jump into an instruction", good.substr(0, 38) + "\x25" + good.substr(39), "sto EIP at 36 target 37"},
        {"debug flag without DS", good.substr(0, 6) + std::string("\x01\x00", 2) + good.substr(8),
         "DS presence does not match flag bit 0"},
        {"code length ending inside an instruction",
         good.substr(0, 10) + std::string(1, char(good[10] - 3)) + good.substr(11), "undecodable instruction"},
        {"no TS", good.substr(0, good.size() - 4), "no TS section"},
    };
    for (const auto &c : cases) {
        const ImageReport report = ImageChecker::check(c.image);
        EXPECT_NE(report.problemText().find(c.problem), std::string::npos) << c.what << ":\n" << report.problemText();
    }
}

// A whole program through the generator's API, optimised and with debug
// locations: every piece of the image must stay consistent together.
TEST(LinkerTest, WholeProgramStaysConsistent)
{
    GeneratorFixture f(1, true);
    std::string error;
    const auto *node = reinterpret_cast<const ZorvNode *>(0x10);
    // Wraps the emitted code in one location on the given line. The four uses below make the four
    // records counted at the end.
    auto bracket = [&](uint32_t line, const std::function<void()> &code) {
        f.gen.beginNode(node, {"/p/main.zos", line, 1, line, 9}, f.out);
        code();
        ASSERT_TRUE(f.gen.endNode(node, f.out, error)) << error;
    };

    f.gen.declareVariable("g", 3, f.out);
    f.gen.defineStringArray("names", {f.gen.stringLiteralAddress("\"on\""), f.gen.stringLiteralAddress("\"off\"")},
                            error);
    // tick needs a prototype here, because main takes its address before the body is emitted.
    ASSERT_TRUE(f.gen.beginFunction("tick", {}, {}, true, f.out, error));

    // var add(var a, var b) { return a + b; }
    f.beginFunction("add", {"a", "b"});
    bracket(2, [&] {
        f.gen.loadVariable("a", f.out, error);
        uint8_t r;
        // loadVariable leaves its result in EAX, so a has to move to another register before b is
        // loaded; that register is given back after the sum.
        f.gen.copyToNewRegister(r, EAX, f.out);
        f.gen.loadVariable("b", f.out, error);
        f.gen.emitOpRegReg(isa::SUM, r, EAX, f.out);
        f.gen.releaseRegister(r);
        f.gen.returnStatement(f.out);
    });
    f.endFunction();

    f.beginFunction("main");
    f.gen.declareVariable("x", 0, f.out);
    bracket(5, [&] {
        f.gen.loadVariable("x", f.out, error);
        f.gen.beginSwitch(f.out);
        // The values 0, 1 and 3 are dense enough for a jump table despite the gap at 2, and the
        // search for a TBL instruction at the end relies on that.
        for (uint32_t value : {0u, 1u, 3u}) {
            f.gen.addCase(value, f.out);
            f.gen.emitSto(EAX, value + 10, f.out);
            f.gen.breakStatement(f.out, error);
        }
        f.gen.setSwitchDefault(f.out);
        f.gen.switchBreak(f.out);
        // The dispatch is emitted after the case bodies, when all values and the default are
        // known, and before endSwitch closes the construct.
        ASSERT_TRUE(f.gen.emitSwitchDispatch(f.out, error)) << error;
        ASSERT_TRUE(f.gen.endSwitch(f.out));
    });
    bracket(6, [&] {
        f.gen.beginLoop(f.out);
        f.gen.loadVariable("x", f.out, error);
        f.gen.loopExitIfFalse(f.out);
        ASSERT_TRUE(f.gen.prepareCall("add", f.out, error)) << error;
        f.gen.pushImmediate(1, f.out);
        f.gen.loadVariable("x", f.out, error);
        f.gen.push(EAX, true, f.out);
        ASSERT_TRUE(f.gen.callFunction("add", {KindImmediate, KindIdentifier}, f.out, error)) << error;
        f.gen.storeVariable("x", EAX, f.out);
        f.gen.beginIf(f.out);
        f.gen.continueLoop(f.out, error);
        f.gen.beginElse(f.out);
        f.gen.breakStatement(f.out, error);
        f.gen.endIf(f.out);
        f.gen.continueLoop(f.out, error);
        f.gen.endLoop(f.out);
    });
    bracket(7, [&] {
        f.gen.prepareCall("timer", f.out, error);
        f.gen.loadFunctionAddress("tick", f.out);
        f.gen.push(EAX, true, f.out);
        f.gen.pushImmediate(100, f.out);
        ASSERT_TRUE(f.gen.callFunction("timer", {KindImmediate, KindIdentifier}, f.out, error)) << error;
    });
    f.gen.emitSto(EAX, 0, f.out);
    f.gen.returnStatement(f.out);
    f.endFunction();

    f.beginFunction("tick");
    f.endFunction();
    const ImageReport report = f.link("/p/main.zos");
    // Only g occupies global storage; x is local to main and adds nothing to these 4 bytes.
    EXPECT_EQ(report.vectors[5], 4u);
    EXPECT_EQ(report.symbols.size(), 3u);
    EXPECT_EQ(report.debugFiles, std::vector<std::string>{"main.zos"});
    EXPECT_EQ(report.debugLocations.size(), 4u);
    bool table = false;
    for (const DecodedInstruction &i : report.code)
        table = table || i.opcode == isa::TBL;
    EXPECT_TRUE(table) << report.listing();
}
