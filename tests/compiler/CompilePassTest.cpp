// The compile passes end to end: sources compile in-process into images that
// velmora-zdb runs, at optimisation off and on; bad sources give diagnostics.
#include "Bsp.h"
#include "PassFixture.h"

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

// One program with the value its main function must return. The row is run once per optimisation
// level, so the expected value must not depend on the level.
struct ProgramCase {
    // Becomes part of the generated test name, so it must be unique and consist of letters, digits
    // and underscores, as GoogleTest demands.
    const char *name;
    const char *source;
    // Several results are often packed into decimal places. In SpillInsideALaterArgument g(3) is 6
    // and the sum 11, so h(7, 11) is 711 and h(11, 7) is 1107, and 711 * 10000 + 1107 = 7111107. A
    // wrong digit then tells which call went wrong.
    long long expected;
};

// Some rows fix rules that differ from C. && and || evaluate both sides, so bump() runs three
// times and yields 31. A default is placed behind the cases even when written first: case 2 falls
// into it and gives 101, while default alone gives 1, hence 10 + 10100 + 100000 = 110110. sizeof
// counts the characters of a literal without a terminator and the elements of an array: 3 + 5 * 10
// + 2 * 100 + 4 * 1000 = 4253.
const ProgramCase programs[] = {
    {"ContinueInForRunsTheStep",
     "var main() { var s = 0; for (var i = 0; i < 5; i = i + 1) { if (i == 2) continue; s = s + i; } return s; }",
     8},
    {"ContinueInDoWhileTestsTheCondition",
     "var main() { var i = 0; do { i = i + 1; if (i < 10) continue; } while (i < 3); return i; }", 3},
    {"ContinueInWhileTestsTheCondition",
     "var main() { var i = 0; var s = 0; while (i < 6) { i = i + 1; if (i % 2) continue; s = s + i; } return s; }",
     12},
    {"EndlessForLeavesThroughBreak",
     "var main() { var n = 0; for (n = 0; ; n = n + 1) { if (n == 5) break; } return n; }", 5},
    {"EndlessForWithoutClauses", "var main() { var i = 0; for (;;) { i = i + 1; if (i == 7) break; } return i; }", 7},
    {"BreakInLoopInsideCaseLeavesTheLoop",
     "var main() { var x = 1; var r = 0; switch (x) { case 1: while (1) { r = r + 1; if (r == 3) break; } "
     "r = r + 10; break; default: r = 100; } return r; }",
     13},
    {"BreakPopsTheLocalsOfTheBlocksItLeaves",
     "var main() { var a = 4; while (1) { var t = 9; break; } { var b = 7; return a * 10 + b; } }", 47},
    {"ContinuePopsTheLocalsOfTheBlocksItLeaves",
     "var main() { var s = 0; var k; for (k = 0; k < 200; k = k + 1) { var t = 1; if (k > 0) continue; s = 5; } "
     "return s + k; }",
     205},
    {"MainPopsItsBlockScopes",
     "var main() { var a = 1; for (var i = 0; i < 3; i = i + 1) { var t = i; } { var b = 7; return a + b; } }", 8},
    {"CallsInALoopDoNotLeakStackWords",
     "var id(var v) { return v; } var main() { var s = 0; var k; for (k = 0; k < 50; k = k + 1) "
     "{ s = s + (k + id(1)); } return s; }",
     1275},
    {"SpillInsideAnArgumentList",
     "var g(var b) { return b * 2; } var f(var v) { return v; } var main() { var a = 5; var b = 3; "
     "return f(a + g(b)); }",
     11},
    {"SpillInsideALaterArgument",
     "var g(var b) { return b * 2; } var h(var p, var q) { return p * 100 + q; } var main() { var a = 5; "
     "var b = 3; return h(7, a + g(b)) * 10000 + h(a + g(b), 7); }",
     7111107},
    {"SwitchWhoseLastBranchIsIfElse",
     "var pick(var x) { var r = 0; switch (x) { case 1: r = 10; break; case 2: if (x == 2) { r = 20; } "
     "else { r = 30; } } return r; } var main() { return pick(2) + pick(1) * 100 + pick(5) * 10000; }",
     1020},
    {"SwitchWhoseLastBranchIsALoop",
     "var pick(var x) { var r = 0; switch (x) { case 1: r = 10; break; case 2: while (r < 5) r = r + 1; } "
     "return r; } var main() { return pick(2) + pick(1) * 100 + pick(5) * 10000; }",
     1005},
    {"SwitchWhoseLastBranchIsASwitch",
     "var pick(var x) { var r = 0; switch (x) { case 1: r = 10; break; case 2: switch (x) { case 2: r = 7; "
     "break; default: r = 8; } } return r; } var main() { return pick(2) + pick(1) * 100 + pick(5) * 10000; }",
     1007},
    {"SwitchWhoseLastBranchIsATernary",
     "var pick(var x) { var r = 0; switch (x) { case 1: r = 10; break; case 2: x == 2 ? (r = 4) : (r = 5); } "
     "return r; } var main() { return pick(2) + pick(1) * 100 + pick(5) * 10000; }",
     1004},
    {"DefaultWrittenFirstIsPlacedLast",
     "var pick(var x) { var r = 0; switch (x) { default: r = r + 1; case 1: r = r + 10; break; case 2: "
     "r = r + 100; } return r; } var main() { return pick(1) + pick(2) * 100 + pick(3) * 100000; }",
     110110},
    {"DenseSwitchByTable",
     "var pick(var x) { switch (x) { case 1: return 11; case 3: return 33; case 5: return 55; default: return 9; } "
     "} var main() { return pick(1) + pick(3) * 100 + pick(5) * 10000 + pick(4) * 1000000; }",
     9553311},
    {"LogicalOperatorsEvaluateBothSides",
     "var n = 0; var bump() { n = n + 1; return 0; } var main() { var r = bump() && bump(); r = 1 || bump(); "
     "return n * 10 + r; }",
     31},
    {"Recursion", "var fib(var n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); } var main() { return fib(10); }",
     55},
    {"GlobalsAndStaticArrays",
     "var g = 5; var T = [3, 5, 7]; var main() { var s = T[1] + sizeof(T) * 10 + g * 1000; if (5 in T) s = s + 100; "
     "if (4 in T) s = s + 200; return s; }",
     5135},
    {"PostfixYieldsTheOldValue", "var main() { var a = 5; var b = a++; var c = a--; return a * 100 + b * 10 + c; }",
     556},
    {"UnsignedArithmetic", "var main() { var z = 0; var m = z - 1; return (m >> 28) + (m / 0x10000000) * 100; }",
     1515},
    {"TernaryAndComparisons",
     "var main() { var a = 3; var b = 4; return (a > b ? 1 : 2) + (a <= b) * 10 + (a != b) * 100 + (a >= b) * 1000; }",
     112},
    {"GotoAndLabels",
     "var main() { var i = 0; again: i = i + 1; if (i < 4) goto again; return i; }", 4},
    {"SizeofOfAParenthesisedLiteral",
     "#define TEXT \"hello\"\nvar T = [1, 2]; var main() { var v; return sizeof(\"abc\") + sizeof(TEXT) * 10 "
     "+ sizeof(T) * 100 + sizeof(v) * 1000; }",
     4253},
    {"DoWhileZeroKeepsItsLoop",
     "var main() { var r = 0; for (var i = 0; i < 3; i++) { do { if (i == 1) break; if (i == 2) continue; "
     "r = r + 1000; } while (0); r = r + 10; } do { if (r) break; r = 5; } while (0); return r; }",
     1030},
    {"SwitchWhoseLastBranchEndsInABreakOfAnInnerLoop",
     "var pick(var x) { var r = 0; switch (x) { case 1: r = 10; break; default: do { r = r + 1; break; } while (0); } "
     "return r; } var main() { return pick(2) + pick(1) * 100 + pick(5) * 10000; }",
     11001},
    {"AddressAndDereference",
     "var g = 0; var main() { var p = &g; *p = 9; *p += 1; return g; }", 10},
};

// Pairs a program with an optimisation level. The body is empty because GoogleTest needs just the
// type to attach the parameter to.
class ProgramTest : public ::testing::TestWithParam<std::tuple<ProgramCase, int>>
{
};

// Compiles and runs the program in one go. An error in the optimiser shows up as a row that passes
// with the suffix _O0 and fails with _O1.
TEST_P(ProgramTest, ReturnsTheExpectedValue)
{
    const ProgramCase &c = std::get<0>(GetParam());
    const int level = std::get<1>(GetParam());
    // The last argument follows the level, so it is off for the plain run and on for the optimised
    // one.
    const PassResult result = compileSource(c.source, level, level != 0);
    // Stops here on a failed compile, because there would be no usable image to run, and prints
    // the diagnostics as the reason.
    ASSERT_TRUE(result.ok) << result.diagnostics;
    std::string log;
    // Arithmetic is unsigned: in UnsignedArithmetic 0 - 1 becomes 0xFFFFFFFF, whose shift by 28
    // and division by 0x10000000 both give 15, so the result is 15 + 15 * 100 = 1515.
    EXPECT_EQ(runImage(result.image, &log), c.expected) << c.source << "\n" << log;
}

// Combine crosses the table with the levels 0 and 1, so a new row in the table is tested at both
// without further code.
INSTANTIATE_TEST_SUITE_P(CompilePass, ProgramTest,
                         ::testing::Combine(::testing::ValuesIn(programs), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<ProgramTest::ParamType> &info) {
                             // Builds names such as Recursion_O1. The level has to be in the name,
                             // since the two runs of a program would otherwise share one.
                             return std::string(std::get<0>(info.param).name) + "_O"
                                  + std::to_string(std::get<1>(info.param));
                         });

// A source with a piece of the text its compilation must print. The tables of errors and of
// warnings both use this type; whether the compile should succeed is decided by the test that
// reads them.
struct DiagnosticCase {
    const char *source;
    const char *message;
};

// Each row should break one rule only, or another message might come first. The row on the
// register pool nests its additions to the right, so a, b, c and d all wait while the innermost
// sum is computed, more than the three scratch registers the generator hands out. The row
// returning sizeof(u) expects just the start of a message.
const DiagnosticCase diagnostics[] = {
    {"var main() { return -1; }", "negative integers are not supported"},
    {"var main() { break; }", "break statement out of context"},
    {"var main() { switch (1) { case 1: continue; default: break; } }", "continue statement out of context"},
    {"var x = 1; var y = x; var main() { }", "initializer element is not constant"},
    {"var main() { return main(); }", "cannot call main here: this function is not callable"},
    {"var main() { f(1); }", "implicit declaration of function f"},
    {"var _exti(var pin) { } var main() { }", "_exti is a special function an must have the pre-defined signature"},
    {"var main() { var x = 1; switch (x) { case 2: break; case 2: break; } }", "duplicate case value"},
    {"#define N 10\nvar N;\nvar main() { }", "identifier of type <integer> is not allowed here"},
    {"var main() { var a; var a; }", "redefinition of a"},
    {"var T = [\"a\", 5]; var main() { }", "tuples are not supported - array elements must be of the same type"},
    {"var T = [3]; var main() { T[0] = 1; }", "static arrays are not modifiable"},
    {"var main() { return nothing; }", "undeclared identifier nothing"},
    {"var main() { goto nowhere; }", "label nowhere is not declared"},
    {"var main() { x: ; x: ; }", "duplicate label x"},
    {"var f() { }", "undefined reference to 'main'"},
    {"var f(var a); var f(var a, var b) { } var main() { }",
     "redefinition of a forward-declared function f with a different signature"},
    {"var main() { var a; var b; var c; var d; var e; return a + (b + (c + (d + e))); }",
     "too complex code - machine registers pool exhausted"},
    {"var main() { memcpy; }", "memcpy is a reserved name (internal function)"},
    {"var main() { contains(1, 2, 3, 4); }", "none of the builtin function signatures matched for contains"},
    {"var f(var a, var a) { } var main() { }", "redefinition of a"},
    {"var main() { return sizeof(u) + 1; }", "undeclared identifier"},
    {"var main() { var a; var b; return sizeof(a, b); }", "sizeof argument must be exactly one identifier"},
};

TEST(CompilePassDiagnostics, BadSourcesFailWithTheirMessageAndATrace)
{
    for (const DiagnosticCase &c : diagnostics) {
        // Errors must not depend on optimisation: a source refused at level 0 may not slip through
        // at level 1, for instance because the faulty code was removed.
        for (int level : {0, 1}) {
            const PassResult result = compileSource(c.source, level);
            EXPECT_FALSE(result.ok) << c.source;
            // Searches for a part of the text because the diagnostics also carry the file, the
            // position and, inside functions, a trace.
            EXPECT_NE(result.diagnostics.find(c.message), std::string::npos)
                << c.source << "\n" << result.diagnostics;
        }
    }
}

TEST(CompilePassDiagnostics, WarningsLeaveTheCompileSuccessful)
{
    const DiagnosticCase warnings[] = {
        {"var f() { var a; } var main() { }", "warning: main.zos:1:15: unused variable"},
        {"var main() { var i = 0; for (;;) { break; } }", "empty statement"},
        {"var main() { return; }", "no return value - assuming zero"},
        {"var main() { var x = 1; switch (x) { case 1: break; } }", "no default label in switch statement"},
        {"var main() { var x = 1; switch (x) { } }", "skipping empty switch block (no branches)"},
        {"var g; var f(var g) { return g; } var main() { }", "argument name g shadows a declared variable"},
        {"var T = [1, 2, 3]; var main() { return T[5]; }", "array index 5 out of bounds"},
    };
    for (const DiagnosticCase &c : warnings) {
        const PassResult result = compileSource(c.source);
        // Both checks are needed: a warning turned into an error fails this one, and a warning
        // that has vanished fails the next.
        EXPECT_TRUE(result.ok) << c.source << "\n" << result.diagnostics;
        EXPECT_NE(result.diagnostics.find(c.message), std::string::npos) << c.source << "\n" << result.diagnostics;
    }
}

TEST(CompilePassDiagnostics, ErrorsInsideAFunctionCarryTheWhileCompilingTrace)
{
    const PassResult result = compileSource("var main() {\n  var a = 1;\n  if (a) { a = -1; }\n}\n");
    ASSERT_FALSE(result.ok);
    EXPECT_NE(result.diagnostics.find("main.zos:3:"), std::string::npos) << result.diagnostics;
    EXPECT_NE(result.diagnostics.find("while compiling"), std::string::npos) << result.diagnostics;
}

TEST(CompilePassDiagnostics, MacrosReplaceIdentifiers)
{
    // N also initialises a global, where only constants are allowed, so it must be replaced before
    // that rule is checked. The result is 10 + 10 * 2 = 30.
    const PassResult result =
        compileSource("#define N 10\n#define M N\nvar g = N;\nvar main() { return g + N * 2; }\n");
    ASSERT_TRUE(result.ok) << result.diagnostics;
    EXPECT_EQ(runImage(result.image), 30);
}

TEST(MacroPass, LiteralMacrosMatchTheLiteralSignature)
{
    // memcpy has to accept a macro that stands for a literal just like the literal itself. The
    // program copies two characters over the first two bytes of g.
    const PassResult result = compileSource("#define GREETING \"hi\"\nvar g;\n"
                                            "var main() { memcpy(&g, GREETING, 2); return g; }\n");
    ASSERT_TRUE(result.ok) << result.diagnostics;
    // The first character goes to the lowest address, which is the low byte of a little-endian
    // word: 'h' is 0x68 and 'i' is 0x69, giving 0x6968. The upper bytes stay 0 because g starts at
    // zero.
    EXPECT_EQ(runImage(result.image), 0x6968);
}

TEST(MacroPass, UndefRemovesAPredefinedMacro)
{
    // Proves first that the macro exists without the directive. Otherwise the failure below could
    // just mean that it was never defined.
    EXPECT_TRUE(compileSource("var main() { return __ZORV__; }").ok);
    const PassResult result = compileSource("#undef __ZORV__\nvar main() { return __ZORV__; }");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.diagnostics.find("undeclared identifier __ZORV__"), std::string::npos) << result.diagnostics;
}

TEST(MacroPass, RedefinitionWarnsAndKeepsTheFirstValue)
{
    const PassResult result = compileSource("#define N 1\n#define N 2\nvar main() { return N; }");
    ASSERT_TRUE(result.ok) << result.diagnostics;
    EXPECT_NE(result.diagnostics.find("main.zos:2:1: N redefined"), std::string::npos) << result.diagnostics;
    EXPECT_EQ(runImage(result.image), 1);
}

TEST(MacroPass, LocationsAfterARemovedBlockAreSourceLines)
{
    const PassResult result = compileSource("#if 0\nx\ny\n#endif\nvar main() {\n  return -1;\n}\n");
    ASSERT_FALSE(result.ok);
    EXPECT_NE(result.diagnostics.find("main.zos:6:"), std::string::npos) << result.diagnostics;
}

TEST(CompilePassRegisters, AccessBitsOfTheEmulatorPackage)
{
    Bsp package;
    std::string error;
    ASSERT_TRUE(package.load((std::string(ZORV_SOURCE_DIR) + "/resources/Emulator.zbsp").c_str(), &error)) << error;
    // Wraps a statement list in a main function that declares v and compiles it against the
    // package without optimisation. LED is defined as a register name, so bodies can also test
    // registers reached through a macro.
    const auto compile = [&](const std::string &body) {
        return compileSource("#define LED PA0.VALUE\nvar main() { var v; " + body + " }", 0, false, "main.zos",
                             &package);
    };
    // LED = 1 writes PA0.VALUE, and reading it back gives v = 1. The compound assignment needs
    // read and write access and raises PWM from 5 to 7, so the result is 7 * 10 + 1 = 71.
    const PassResult written =
        compile("PA0.VALUE = 0; LED = 1; v = LED; PA1.PWM = 5; PA1.PWM += 2; return PA1.PWM * 10 + v;");
    ASSERT_TRUE(written.ok) << written.diagnostics;
    EXPECT_EQ(runImage(written.image), 71);

    // The rows cover a write to a read-only register, a plain read of a data register, an unknown
    // name and a dereference. TIME.STRING is refused even though the package gives it a read bit,
    // so that bit alone does not permit use as a value.
    const struct {
        const char *body;
        const char *message;
    } refused[] = {
        {"TIME.HOUR = 1;", "Peripheral register TIME.HOUR is read-only"},
        {"v = TIME.STRING;", "Peripheral register TIME.STRING is a data register or write-only"},
        {"v = NOPE.X;", "unknown periphery NOPE or no register X inside this periphery"},
        {"v = *PA0.VALUE;", "cannot dereference a peripheral register"},
    };
    for (const auto &c : refused) {
        const PassResult result = compile(c.body);
        EXPECT_FALSE(result.ok) << c.body;
        EXPECT_NE(result.diagnostics.find(c.message), std::string::npos) << result.diagnostics;
    }
    // Taking the address does not read the register, so the register refused as a value above is
    // accepted here.
    EXPECT_TRUE(compile("return &TIME.STRING;").ok);
}

TEST(CompilePassDiagnostics, DeepNestingNeitherCrashesNorHangs)
{
    std::string blocks = "var main() { var a = 1; ";
    // Each level adds an if and a while, so 100 levels make 200 nested blocks around one
    // assignment.
    const auto nested = [](int levels) {
        std::string blocks = "var main() { var a = 1; ";
        for (int i = 0; i < levels; ++i)
            blocks += "if (a) { while (a) { ";
        blocks += "a = 2; ";
        // Each loop needs its own break: a is 2 by then, so the condition stays true and the
        // program would not end without it.
        for (int i = 0; i < levels; ++i)
            blocks += "break; } } ";
        return blocks + "return a; }";
    };
    // Compiled at level 1 so that the optimiser has to cope with the depth as well as the parser
    // and the generator.
    const PassResult deep = compileSource(nested(100), 1);
    // Cuts the text to 500 characters, since diagnostics for such a source can become very long.
    ASSERT_TRUE(deep.ok) << deep.diagnostics.substr(0, 500);
    EXPECT_EQ(runImage(deep.image), 2);
    // Deeper than the parser takes: refused with a message, not a crash.
    const PassResult deeper = compileSource(nested(5000));
    EXPECT_FALSE(deeper.ok);
    // The exact wording is left open; what counts is that the compiler ends with an error of its
    // own.
    EXPECT_NE(deeper.diagnostics.find("zcc: error"), std::string::npos);

    std::string expression = "var main() { var a = 1; return ";
    // Each step leaves one more left operand waiting for its right side. The second loop closes
    // exactly as many brackets as this one opens, so the source is well formed and is refused for
    // its depth, not for its syntax.
    for (int i = 0; i < 900; ++i)
        expression += "(a + ";
    expression += "1";
    for (int i = 0; i < 900; ++i)
        expression += ")";
    expression += "; }";
    const PassResult wide = compileSource(expression);
    // Several limits could stop this source, the parser's depth or the few scratch registers, so
    // the test asks for a refusal with a message and does not say which.
    EXPECT_FALSE(wide.ok);
    EXPECT_NE(wide.diagnostics.find("zcc: error"), std::string::npos);
}

} // namespace
} // namespace zorv::test
