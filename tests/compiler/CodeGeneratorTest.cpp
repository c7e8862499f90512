/*
 * Drives the code generator by hand, without a parser, and checks what it records and emits:
 * defines, addresses, stack slots, vectors, registers, instruction text and debug ranges. Most
 * tests use GeneratorFixture, which pairs a generator with an output stream; the byte position in
 * that stream is what function addresses and debug ranges refer to. Order matters because the
 * generator keeps state between calls: a function must end before another begins, scopes open only
 * inside a function, and nodes end in reverse order of their start.
 */
#include "GeneratorFixture.h"

#include <boost/filesystem.hpp>

#include <regex>

using namespace zorv;
using namespace zorv::test;
using isa::EAX;
using isa::EBX;
using isa::ECX;
using isa::EDX;

TEST(CodeGeneratorTest, PredefinedMacrosKeepTheirValues)
{
    CodeGenerator gen;
    // This is a reference to the generator's own table, so the LED define added further down
    // becomes visible through it.
    const auto &macros = gen.defines();
    EXPECT_EQ(macros.at("__ZORV__"), "1");
    EXPECT_EQ(macros.at("__ZORV_VERSION"), "5");
    EXPECT_EQ(macros.at("__VERSION__"), "\"0.5\"");
    EXPECT_EQ(macros.at("__ORDER_LITTLE_ENDIAN__"), "0");
    EXPECT_EQ(macros.at("__ORDER_BIG_ENDIAN__"), "1");
    EXPECT_EQ(macros.at("__BYTE_ORDER__"), "0");
    // The expected text includes the surrounding quotes, since the macro has to expand to a string
    // literal. The day has two digits, as in "Jan 05 2024".
    EXPECT_TRUE(std::regex_match(macros.at("__DATE__"), std::regex("\"[A-Z][a-z]{2} [0-9]{2} [0-9]{4}\"")))
        << macros.at("__DATE__");
    EXPECT_TRUE(std::regex_match(macros.at("__TIME__"), std::regex("\"[0-9]{2}:[0-9]{2}:[0-9]{2}\"")));

    std::string message;
    // Redefining a macro is not a failure: the call returns true, reports through the message and
    // keeps the first value.
    EXPECT_TRUE(gen.addDefine("__VERSION__", "\"9\"", &message));
    EXPECT_EQ(message, "__VERSION__ redefined");
    EXPECT_EQ(macros.at("__VERSION__"), "\"0.5\"");
    // The marker text shows that a clean definition does not touch the message, so a caller must
    // empty it before testing it for a warning.
    message = "untouched";
    EXPECT_TRUE(gen.addDefine("LED", "3", &message));
    EXPECT_EQ(message, "untouched");
    EXPECT_EQ(macros.at("LED"), "3");
}

TEST(CodeGeneratorTest, LoadBspEntersDefinesWithoutAttaching)
{
    CodeGenerator gen;
    std::string error;
    ASSERT_TRUE(gen.loadBsp(std::string(ZORV_SOURCE_DIR) + "/resources/Emulator.zbsp", &error)) << error;
    EXPECT_EQ(gen.defines().at("GPIO_INIT_HIGH"), "0x800");
    EXPECT_EQ(gen.defines().at("__ABI__"), "4");
    // PA1 lies at 0x00010000 and VALUE at offset 0, so the HAL base 0x40000000 gives 0x40010000.
    // The lookup works without a call to attachBsp().
    EXPECT_EQ(gen.peripheralRegisterAddress("PA1", "VALUE"), 0x40010000u);
    EXPECT_FALSE(gen.loadBsp("/nonexistent.zbsp", &error));
    EXPECT_EQ(error, "XML_ERROR_FILE_NOT_FOUND");

    // The dump follows a failed load on purpose: the package loaded before is still in place and
    // still named Emulator.
    std::ostringstream dump;
    gen.dumpBsp(dump);
    EXPECT_EQ(dump.str().rfind("BSP Emulator: RAM [0x20000000:200000ff], DATA 0x8000000, PERIPH 0x40000000\n", 0), 0u);
}

TEST(CodeGeneratorTest, GlobalsFillTheRamOfTheActivePackage)
{
    GeneratorFixture f;
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(f.gen.declareVariable("g" + std::to_string(i), 0, f.out)) << i;
    // Each global takes one 4-byte word, so the 256 accepted ones fill 1024 bytes and the next is
    // refused.
    EXPECT_FALSE(f.gen.declareVariable("g256", 0, f.out));
    EXPECT_EQ(f.gen.globalAddress("g0"), 0x20000000u);
    EXPECT_EQ(f.gen.globalAddress("g1"), 0x20000004u);
    // 36 is where the fixture's code begins, and it has not moved after 256 declarations.
    EXPECT_EQ(f.pos(), 36u) << "globals emit nothing into the code";

    Bsp small;
    std::string error;
    ASSERT_TRUE(small.load((std::string(ZORV_SOURCE_DIR) + "/resources/Emulator.zbsp").c_str(), &error));
    // A new fixture is needed because the globals of the first one would still count. The attached
    // package sets the limit: 256 bytes of RAM divided by 4 gives 64 variables.
    GeneratorFixture g;
    g.gen.attachBsp(&small);
    int declared = 0;
    while (g.gen.declareVariable("v" + std::to_string(declared), 0, g.out))
        ++declared;
    EXPECT_EQ(declared, 64);
}

TEST(CodeGeneratorTest, FrameSlotsOfParametersAndLocals)
{
    GeneratorFixture f;
    f.beginFunction("f", {"a", "b", "c"});
    // Slots count down from the first parameter, and the last one has slot 2, not 0. The depth is
    // therefore the three parameters plus two further words: 5.
    EXPECT_EQ(f.gen.localSlot("a"), 4);
    EXPECT_EQ(f.gen.localSlot("b"), 3);
    EXPECT_EQ(f.gen.localSlot("c"), 2);
    EXPECT_EQ(f.gen.frameDepth(), 5);
    std::string error;
    // Functions do not nest. The refused call leaves the open function intact, so it can be ended
    // normally below.
    EXPECT_FALSE(f.gen.beginFunction("g", {}, {}, false, f.out, error));
    EXPECT_EQ(error, "a function cannot be declared here");
    f.endFunction();

    f.beginFunction("main");
    f.gen.declareVariable("x", 7, f.out);
    // main has no words below its locals, so its first local gets slot 0. With the 254 locals of
    // the loop that makes 255, the highest slot being 254.
    EXPECT_EQ(f.gen.localSlot("x"), 0);
    // Slot operands are one byte: the 256th local is refused, not wrapped.
    for (int i = 1; i < 255; ++i)
        ASSERT_TRUE(f.gen.declareVariable("v" + std::to_string(i), 0, f.out));
    EXPECT_FALSE(f.gen.declareVariable("over", 0, f.out));
    f.endFunction();
}

TEST(CodeGeneratorTest, PrototypesAndSpecialFunctionVectors)
{
    GeneratorFixture f;
    std::string error;
    // The fourth argument makes this a prototype: the name becomes known, but its vector stays 0
    // until a definition follows.
    ASSERT_TRUE(f.gen.beginFunction("_msg", {}, {}, true, f.out, error));
    EXPECT_TRUE(f.gen.isPrototypeOnly("_msg"));
    EXPECT_EQ(f.gen.vector(2), 0u);
    // The filler instruction moves the position on. Without it an address wrongly taken from the
    // prototype would equal that of the definition and go unnoticed.
    f.gen.emitOp(isa::NOP, f.out);
    const uint32_t start = f.pos();
    f.beginFunction("_msg");
    EXPECT_FALSE(f.gen.isPrototypeOnly("_msg"));
    EXPECT_EQ(f.gen.functionAddress("_msg"), start);
    EXPECT_EQ(f.gen.vector(2), start);
    f.endFunction();
}

TEST(CodeGeneratorTest, ScopesPopTheirLocalsInEveryFunction)
{
    // Both kinds of function are run because their frames differ: main's locals start at slot 0,
    // while other functions keep two words below their parameters.
    for (const char *name : {"f", "main"}) {
        GeneratorFixture f;
        f.beginFunction(name);
        // Taken after the function has begun, so the listing compared below holds just the scope's
        // own instructions.
        const uint32_t body = f.pos();
        ASSERT_TRUE(f.gen.beginScope());
        f.gen.declareVariable("a", 1, f.out);
        f.gen.declareVariable("b", 2, f.out);
        ASSERT_TRUE(f.gen.endScope(f.out));
        EXPECT_FALSE(f.gen.isDeclared("a"));
        // Each local is pushed as an immediate, and one instruction drops both words. The number
        // after srw must equal the number of locals declared in the scope.
        EXPECT_EQ(f.code(body), "spvi 1\nspvi 2\nsrw 2\n") << name;
        EXPECT_FALSE(f.gen.endScope(f.out)) << "no scope open";
        f.endFunction();
    }
    CodeGenerator gen;
    std::stringstream out;
    // Outside a function there is no frame to unwind, so opening and closing a scope are both
    // refused.
    EXPECT_FALSE(gen.beginScope());
    EXPECT_FALSE(gen.closeScope(out));
}

TEST(CodeGeneratorTest, ScratchRegistersAreThree)
{
    CodeGenerator gen;
    uint8_t r1, r2, r3, r4;
    ASSERT_TRUE(gen.acquireRegister(r1));
    ASSERT_TRUE(gen.acquireRegister(r2));
    ASSERT_TRUE(gen.acquireRegister(r3));
    // Registers are handed out in a fixed order, and EAX is not part of the pool.
    EXPECT_EQ(r1, EBX);
    EXPECT_EQ(r2, ECX);
    EXPECT_EQ(r3, EDX);
    // Capturing has to begin before the failing request, since the message goes to stderr and not
    // to the caller.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gen.acquireRegister(r4));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot aquire a register - code too complex\n");
    gen.releaseRegister(ECX);
    // Releasing a register that is already free does no harm; it can be acquired again as usual.
    gen.releaseRegister(ECX);
    ASSERT_TRUE(gen.acquireRegister(r4));
    EXPECT_EQ(r4, ECX);
}

TEST(CodeGeneratorTest, SourceFilesAreAbsolute)
{
    CodeGenerator gen;
    gen.addSourceFile("/p/main.zos");
    gen.addSourceFile("/p/main.zos");
    gen.addSourceFile("lib.zos");
    // Three calls leave two entries: the repeated path is stored once, and the relative one is
    // completed with the current directory.
    EXPECT_EQ(gen.sourceFiles().size(), 2u);
    EXPECT_TRUE(gen.sourceFiles().count(boost::filesystem::current_path().generic_string() + "/lib.zos"));
}

TEST(CodeGeneratorTest, DebugRecordsFollowNodeCompletion)
{
    // The second argument switches debug recording on. The fixture at the end of the test leaves
    // it off.
    GeneratorFixture f(0, true);
    f.beginFunction("main");
    // These addresses point to no object. The nodes serve as identities that may be compared or
    // printed, but reading through them would crash.
    const auto *outer = reinterpret_cast<const ZorvNode *>(0x10);
    const auto *inner = reinterpret_cast<const ZorvNode *>(0x20);
    const auto *empty = reinterpret_cast<const ZorvNode *>(0x30);
    std::string error;
    f.gen.beginNode(outer, {"/p/main.zos", 1, 1, 3, 2}, f.out);
    f.gen.emitSto(EAX, 1, f.out);
    f.gen.beginNode(inner, {"/p/main.zos", 2, 5, 2, 9}, f.out);
    f.gen.emitSpvr(EAX, f.out);
    ASSERT_TRUE(f.gen.endNode(inner, f.out, error)) << error;
    f.gen.beginNode(empty, {"/p/main.zos", 3, 1, 3, 1}, f.out);
    ASSERT_TRUE(f.gen.endNode(empty, f.out, error)) << error;
    ASSERT_TRUE(f.gen.endNode(outer, f.out, error)) << error;

    // Records appear when a node ends, so the inner one comes first. The first instruction covers
    // bytes 36 to 42 and the second 42 to 44. The inner node thus spans 42 to 44 and the outer one
    // 36 to 44, including its child.
    ASSERT_EQ(f.gen.debugRecords().size(), 2u) << "a node without code leaves no record";
    EXPECT_EQ(f.gen.debugRecords()[0].firstLine, 2u);
    EXPECT_EQ(f.gen.debugRecords()[0].start, 42u);
    EXPECT_EQ(f.gen.debugRecords()[0].end, 44u);
    EXPECT_EQ(f.gen.debugRecords()[1].start, 36u);
    EXPECT_EQ(f.gen.debugRecords()[1].end, 44u);

    EXPECT_FALSE(f.gen.endNode(outer, f.out, error));
    EXPECT_EQ(error, "unexpected node end - context empty");
    // The outer node is open, but the inner one is ended. The error names the location of the node
    // that should have ended, and the checks leave the text in between open.
    f.gen.beginNode(outer, {"/p/main.zos", 4, 1, 4, 2}, f.out);
    EXPECT_FALSE(f.gen.endNode(inner, f.out, error));
    EXPECT_EQ(error.rfind("unexpected end of node ", 0), 0u) << error;
    EXPECT_NE(error.find(" compilation - expected /p/main.zos:4:1"), std::string::npos) << error;

    GeneratorFixture off;
    EXPECT_TRUE(off.gen.endNode(outer, off.out, error)) << "without debug nothing is checked";
}
