/*
 * Drives the code generator directly, without parsing a script, and checks the instructions it
 * emits, the data pool it fills and the error texts it returns. Most tests write through a
 * fixture's stream and compare its disassembly, from the start or from a saved position. Order
 * matters: a function must be open before a call is prepared, and `prepareCall` comes before the
 * argument pushes and `callFunction`. Expected addresses follow from what was declared earlier in
 * the same test, so adding a declaration or literal can shift the numbers after it.
 */
#include "GeneratorFixture.h"

using namespace zorv;
using namespace zorv::test;
using isa::EAX;
using isa::EBX;
using isa::ECX;

TEST(SymbolAccessTest, LocalsShadowGlobals)
{
    GeneratorFixture f;
    f.gen.declareVariable("x", 0, f.out);
    f.gen.declareVariable("g", 0, f.out);
    f.beginFunction("f", {"x"});
    std::string error;
    ASSERT_TRUE(f.gen.loadVariable("x", f.out, error));
    ASSERT_TRUE(f.gen.storeVariable("x", EBX, f.out));
    ASSERT_TRUE(f.gen.loadVariable("g", f.out, error));
    ASSERT_TRUE(f.gen.storeVariable("g", EBX, f.out));
    ASSERT_TRUE(f.gen.addressOf("x", false, ECX, f.out, error));
    ASSERT_TRUE(f.gen.addressOf("g", false, ECX, f.out, error));
    ASSERT_TRUE(f.gen.loadDereferenced("g", f.out, error));
    // The parameter `x` hides the global of that name and is reached through frame slot 2. The
    // globals take four bytes each from 0x20000000 (536870912), so `g`, declared second, is at
    // 536870916 and is accessed by absolute address. The dereference first loads the value of `g`
    // into EAX and then reads from the address it holds.
    EXPECT_EQ(f.code(), "stos EAX, 2\nssvr 2, EBX\n"
                        "rrui EAX, 536870916\nrwup EBX, 536870916\n"
                        "sad ECX, 2\nsto ECX, 536870916\n"
                        "rrui EAX, 536870916\nrrur EAX, EAX\n");

    EXPECT_FALSE(f.gen.loadVariable("nope", f.out, error));
    EXPECT_EQ(error, "undeclared identifier nope");
    EXPECT_FALSE(f.gen.loadDereferenced("nope", f.out, error));
    EXPECT_EQ(error, "cannot dereference nope");
    EXPECT_FALSE(f.gen.addressOf("nope", false, EBX, f.out, error));
    EXPECT_EQ(error, "implicit declaration of nope");
    // `storeVariable` takes no error argument, so the false result is all a caller gets.
    EXPECT_FALSE(f.gen.storeVariable("nope", EBX, f.out));
    // Static arrays are kept apart from variables: loading one by name fails as undeclared, while
    // `addressOf` recognises the array and gives a more specific refusal.
    f.gen.defineNumberArray("table", {1}, error);
    EXPECT_FALSE(f.gen.loadVariable("table", f.out, error));
    EXPECT_EQ(error, "undeclared identifier table");
    EXPECT_FALSE(f.gen.addressOf("table", false, EBX, f.out, error));
    EXPECT_EQ(error, "cannot take address of a static array");
}

TEST(SymbolAccessTest, CompoundAssignmentAndStoresThroughPointers)
{
    GeneratorFixture f;
    f.gen.declareVariable("g", 0, f.out);
    f.beginFunction("main");
    f.gen.declareVariable("l", 0, f.out);
    // Taken after both declarations, so the comparison covers just the code of the assignments
    // below.
    const uint32_t start = f.pos();
    std::string error;
    ASSERT_TRUE(f.gen.compoundAssignVariable("l", isa::ADD, EAX, f.out, error));
    ASSERT_TRUE(f.gen.compoundAssignVariable("g", isa::SUB, EAX, f.out, error));
    ASSERT_TRUE(f.gen.storeThroughPointer(EBX, EAX, isa::CPY, f.out, error));
    ASSERT_TRUE(f.gen.storeThroughPointer(EAX, ECX, isa::MUL, f.out, error));
    ASSERT_TRUE(f.gen.storeThroughPointer(ECX, EBX, isa::AND, f.out, error));
    // A compound operation reads the old value into a scratch register, applies the operator and
    // writes it back; a plain `CPY` needs just the write. The scratch must differ from both
    // operands: with pointer EAX and value ECX it is EBX, and with ECX and EBX it is EAX.
    EXPECT_EQ(f.code(start), "stos EBX, 0\nadd EBX, EAX\nssvr 0, EBX\n"
                             "rrui EBX, 536870912\nsub EBX, EAX\nrwup EBX, 536870912\n"
                             "rwur EBX, EAX\n"
                             "rrur EBX, EAX\nmul EBX, ECX\nrwur EAX, EBX\n"
                             "rrur EAX, ECX\nand EAX, EBX\nrwur ECX, EAX\n");
    // The scratch register has to be given back, otherwise later expressions would run short of
    // registers.
    EXPECT_FALSE(f.gen.isRegisterInUse(EBX));
    EXPECT_FALSE(f.gen.compoundAssignVariable("nope", isa::ADD, EAX, f.out, error));
    EXPECT_EQ(error, "implicit declaration of nope");
}

TEST(SymbolAccessTest, LiteralsAndArraysShareThePool)
{
    GeneratorFixture f;
    std::string error;
    EXPECT_EQ(f.gen.stringLiteralAddress("\"orange\""), 0x08000000u);
    // Literals are stored without their quotes but with a terminating NUL: "orange" takes 6 + 1 =
    // 7 bytes, so the next one starts at offset 7 and ends at 15. Asking for "orange" again
    // returns the first address and adds nothing.
    EXPECT_EQ(f.gen.stringLiteralAddress("\"oranges\""), 0x08000007u);
    EXPECT_EQ(f.gen.stringLiteralAddress("\"orange\""), 0x08000000u);
    EXPECT_EQ(f.gen.dataPool().size(), 15u);

    // A string array holds the pool addresses of its literals, not their characters.
    ASSERT_TRUE(f.gen.defineStringArray("exact", {0x08000000}, error));
    ASSERT_TRUE(f.gen.defineStringArray("longer", {0x08000007}, error));
    ASSERT_TRUE(f.gen.defineNumberArray("numbers", {10, 20, 30}, error));
    // Each array takes one leading byte plus four per element. The two arrays before it use 5
    // bytes each after the 15 bytes of literals, hence 15 + 5 + 5 = 25.
    EXPECT_EQ(f.gen.arrayAddress("numbers"), 0x08000000u + 25);
    EXPECT_EQ(f.gen.arrayElement("numbers", 2), 30u);
    // The result 0 could also be a stored element, so a caller has to compare the index with
    // `arraySize` to tell them apart.
    EXPECT_EQ(f.gen.arrayElement("numbers", 3), 0u) << "past the end";
    EXPECT_EQ(f.gen.arraySize("numbers"), 3u);
    EXPECT_TRUE(f.gen.isNumberArray("numbers"));
    EXPECT_FALSE(f.gen.isNumberArray("exact"));
    EXPECT_TRUE(f.gen.numberArrayContains("numbers", 20));
    EXPECT_FALSE(f.gen.numberArrayContains("numbers", 21));

    EXPECT_TRUE(f.gen.stringArrayContains("exact", "\"orange\""));
    EXPECT_TRUE(f.gen.stringArrayContains("longer", "\"orange\"")) << "the comparison covers six bytes";
    // The length compared is that of the literal searched for: seven bytes of "oranges" do not
    // match "orange" and its NUL.
    EXPECT_FALSE(f.gen.stringArrayContains("exact", "\"oranges\""));
    EXPECT_FALSE(f.gen.stringArrayContains("numbers", "\"orange\""));
    EXPECT_FALSE(f.gen.stringArrayContains("exact", "\"apple\""));
    // A literal not yet in the pool is found by its text, as the machine finds it.
    EXPECT_TRUE(f.gen.stringArrayContains("exact", "\"oran\""));
    EXPECT_EQ(f.gen.readData(0x08000007, 7), "oranges");
    EXPECT_EQ(f.gen.readData(0x09000000, 4), "") << "outside the pool";

    EXPECT_FALSE(f.gen.defineNumberArray("numbers", {1}, error));
    EXPECT_EQ(error, "redefinition of numbers");
    EXPECT_TRUE(f.gen.defineNumberArray("full", std::vector<uint32_t>(255, 1), error));
    // 255 elements is the largest size accepted; 256 is refused.
    EXPECT_FALSE(f.gen.defineStringArray("over", std::vector<uint32_t>(256, 1), error));
    EXPECT_EQ(error, "array size out of bounds");
}

TEST(SymbolAccessTest, ArrayElementReadsItsPoolBytes)
{
    GeneratorFixture f;
    std::string error;
    f.gen.stringLiteralAddress("\"123456789\"");   // pool offset 10 follows
    ASSERT_TRUE(f.gen.defineNumberArray("a", {0x11111111, 0x22222222, 0x44332211}, error));
    EXPECT_EQ(f.gen.arrayAddress("a"), 0x0800000Au);
    // The array starts at offset 10, so element 2 lies at 10 + 1 + 2 * 4 = 19, an unaligned
    // position. Its low byte comes first, and `arrayElement` must put the four bytes together in
    // that order.
    EXPECT_EQ(f.gen.dataPool().substr(19, 4), "\x11\x22\x33\x44");
    EXPECT_EQ(f.gen.arrayElement("a", 2), 0x44332211u);
}

TEST(SymbolAccessTest, PeripheralRegistersWithoutAPackage)
{
    CodeGenerator gen;
    // With no package loaded, the lookups answer 0 instead of failing.
    EXPECT_EQ(gen.peripheralRegisterAddress("PA0", "VALUE"), 0u);
    EXPECT_EQ(gen.peripheralAddress("PA0"), 0u);
    EXPECT_EQ(gen.peripheralRegisterAccess("PA0", "VALUE"), 0u);
}

TEST(SymbolAccessTest, BuiltinSignatures)
{
    const struct {
        const char *name;
        std::vector<uint32_t> kinds;
        const char *code;
    } accepted[] = {
        {"memcmp", {KindImmediate, KindLiteral, KindImmediate}, "mcm\nsrw 3\n"},
        {"memcmp", {KindIdentifier, KindImmediate, KindImmediate}, "mcm\nsrw 3\n"},
        {"memcmp", {KindLiteral, KindLiteral, KindImmediate}, "mcm\nsrw 3\n"},
        {"memcpy", {KindIdentifier, KindLiteral, KindImmediate}, "mcp\nsrw 3\n"},
        {"contains", {KindStaticArray, KindImmediate}, "vin\nsrw 2\n"},
        {"sprintf", {KindIdentifier, KindLiteral, KindIdentifier}, "spf\nsrw 3\n"},
        {"timer", {KindImmediate, KindIdentifier}, "tim\nsrw 2\n"},
        {"resume", {}, "wak\n"},
        {"__disable_irq", {}, "irqd\n"},
    };
    for (const auto &c : accepted) {
        // A new fixture for each row, because `f.code()` is compared as a whole.
        GeneratorFixture f;
        f.beginFunction("main");
        std::string error;
        ASSERT_TRUE(f.gen.prepareCall(c.name, f.out, error)) << error;
        ASSERT_TRUE(f.gen.callFunction(c.name, c.kinds, f.out, error)) << c.name << ": " << error;
        // A builtin becomes its own instruction, followed by `srw` with the number of arguments;
        // with no arguments the `srw` is left out.
        EXPECT_EQ(f.code(), c.code) << c.name;
        EXPECT_EQ(f.gen.frameDepth(), 0) << "the call's scope is closed";
    }

    GeneratorFixture f;
    f.beginFunction("main");
    std::string error;
    EXPECT_FALSE(f.gen.callFunction("contains", {KindStaticArray, KindLiteral}, f.out, error));
    // Each candidate signature adds a note in turn: two fail on the argument count, the third on
    // the kind of an argument, with positions counted from 1.
    EXPECT_EQ(error, "none of the builtin function signatures matched for contains; "
                     "\nnote: candidate signature not viable: expected 3 arguments, provided 2; "
                     "\nnote: candidate signature not viable: expected 3 arguments, provided 2; "
                     "\nnote: candidate signature not viable: expected 'immediate value' but argument is of type "
                     "'string literal' (at 2); ");
    EXPECT_FALSE(f.gen.callFunction("timer", {KindImmediate, KindImmediate}, f.out, error));
    EXPECT_NE(error.find("expected 'identifier' but argument is of type 'immediate value' (at 2)"), std::string::npos);
    EXPECT_FALSE(f.gen.callFunction("sprintf", {KindIdentifier}, f.out, error));
    EXPECT_EQ(error, "none of the builtin function signatures matched for sprintf");
    EXPECT_FALSE(f.gen.callFunction("while", {}, f.out, error));
    EXPECT_EQ(error, "cannot call while - is a keyword");
    EXPECT_FALSE(f.gen.callFunction("main", {}, f.out, error));
    EXPECT_EQ(error, "main cannot be called explicitly");
}

TEST(SymbolAccessTest, PrepareCallRefusals)
{
    GeneratorFixture f;
    std::string error;
    // Neither `f` nor a surrounding function exists yet, and the missing function is what gets
    // reported.
    EXPECT_FALSE(f.gen.prepareCall("f", f.out, error));
    EXPECT_EQ(error, "cannot invoke a function here");
    f.beginFunction("main");
    EXPECT_FALSE(f.gen.prepareCall("main", f.out, error));
    EXPECT_EQ(error, "this function is not callable");
    EXPECT_FALSE(f.gen.prepareCall("g", f.out, error));
    EXPECT_EQ(error, "implicit declaration of function g");
}

TEST(SymbolAccessTest, UserCallsSpillRegistersAndCheckArguments)
{
    GeneratorFixture f;
    std::string error;
    const std::vector<uint32_t> three(3, KindIdentifier);
    ASSERT_TRUE(f.gen.beginFunction("f", {"a", "b", "c"}, three, false, f.out, error));
    f.endFunction();
    ASSERT_TRUE(f.gen.beginFunction("later", {"a"}, {KindIdentifier}, true, f.out, error));
    const uint32_t main = f.pos();
    f.beginFunction("main");
    uint8_t r1, r2;
    f.gen.acquireRegister(r1);
    f.gen.acquireRegister(r2);
    ASSERT_TRUE(f.gen.prepareCall("f", f.out, error));
    // `prepareCall` has saved the two acquired registers on the stack and freed them, so argument
    // expressions can use them. `callFunction` restores them and marks them as in use again.
    EXPECT_FALSE(f.gen.isRegisterInUse(EBX));
    f.gen.pushImmediate(3, f.out);
    f.gen.pushImmediate(2, f.out);
    f.gen.pushImmediate(1, f.out);
    ASSERT_TRUE(f.gen.callFunction("f", {KindImmediate, KindImmediate, KindImmediate}, f.out, error)) << error;
    EXPECT_TRUE(f.gen.isRegisterInUse(EBX));
    EXPECT_TRUE(f.gen.isRegisterInUse(ECX));
    f.gen.releaseRegister(r1);
    f.gen.releaseRegister(r2);
    // The 5 in `call 36, 5` is the saved EBP and EIP plus three arguments. The spilled registers
    // lie below these words, at slots 0 and 1, and are reloaded from there before `srw 2` drops
    // them.
    EXPECT_EQ(f.code(main), "spvr EBX\nspvr ECX\nspvr EBP\nspvr EIP\nspvi 3\nspvi 2\nspvi 1\ncall 36, 5\n"
                            "stos EBX, 0\nstos ECX, 1\nsrw 2\n");

    const uint32_t second = f.pos();
    ASSERT_TRUE(f.gen.prepareCall("later", f.out, error));
    f.gen.pushImmediate(9, f.out);
    ASSERT_TRUE(f.gen.callFunction("later", {KindImmediate}, f.out, error)) << error;
    // No register is in use now, so nothing is spilled. `later` has just a prototype, so its call
    // carries 0xFFFFFFFF in place of an address; the count is 2 + 1 = 3.
    EXPECT_EQ(f.code(second), "spvr EBP\nspvr EIP\nspvi 9\ncall 4294967295, 3\n");

    ASSERT_TRUE(f.gen.prepareCall("f", f.out, error));
    EXPECT_FALSE(f.gen.callFunction("f", {KindImmediate, KindImmediate, KindImmediate, KindImmediate}, f.out, error));
    EXPECT_EQ(error, "too many arguments to function 'f'; note: expected 3 arguments, provided 4");
    error.clear();
    EXPECT_FALSE(f.gen.callFunction("f", {KindImmediate}, f.out, error));
    EXPECT_EQ(error, "too few arguments to function 'f'; note: expected 3 arguments, provided 1");

    // The special `_exti` takes two values; its call counts the frame words.
    const uint32_t third = f.pos();
    ASSERT_TRUE(f.gen.prepareCall("_exti", f.out, error)) << error;
    // No argument was pushed here, yet the count is 2 + 2 = 4: it comes from the list of kinds, so
    // the caller must push exactly as many values as it lists.
    ASSERT_TRUE(f.gen.callFunction("_exti", {KindImmediate, KindIdentifier}, f.out, error)) << error;
    EXPECT_EQ(f.code(third), "spvr EBP\nspvr EIP\ncall 0, 4\n");
    EXPECT_FALSE(f.gen.callFunction("_exti", {KindImmediate}, f.out, error));
    EXPECT_EQ(error.rfind("none of the special function signatures matched; ", 0), 0u) << error;
}

TEST(SymbolAccessTest, SignatureChecksForDeclarations)
{
    CodeGenerator gen;
    std::stringstream out;
    std::string error;
    EXPECT_TRUE(gen.checkCallSignature("_exti", {KindIdentifier, KindIdentifier}));
    EXPECT_FALSE(gen.checkCallSignature("_exti", {KindIdentifier}));
    EXPECT_TRUE(gen.checkCallSignature("main", {}));
    EXPECT_FALSE(gen.checkCallSignature("f", {}));
    gen.beginFunction("f", {"a"}, {KindIdentifier}, true, out, error);
    EXPECT_TRUE(gen.checkCallSignature("f", {KindLiteral})) << "kind 12 accepts any argument";
    EXPECT_FALSE(gen.checkCallSignature("f", {}));

    std::string notes;
    // The expected kinds come first, then the given ones. An identifier passes where an immediate
    // value is expected, so the one note concerns the literal at position 2.
    EXPECT_FALSE(gen.checkArguments("g", {KindImmediate, KindImmediate}, {KindIdentifier, KindLiteral}, &notes));
    EXPECT_EQ(notes, "\nnote: candidate signature not viable: expected 'immediate value' but argument is of type "
                     "'string literal' (at 2)");
    EXPECT_TRUE(CodeGenerator::isReservedWord("goto"));
    EXPECT_FALSE(CodeGenerator::isReservedWord("var"));
    EXPECT_TRUE(CodeGenerator::isBuiltinFunction("__enable_irq"));
    EXPECT_TRUE(CodeGenerator::isSpecialFunction("_segv"));
    EXPECT_EQ(CodeGenerator::builtinRecord("memcmp")->size(), 4u);
    EXPECT_EQ(CodeGenerator::specialRecord("_segv")->front().count, 3u);
    // An unknown name gives a null pointer, so a caller must test the record before reading it.
    EXPECT_EQ(CodeGenerator::builtinRecord("nope"), nullptr);
}
