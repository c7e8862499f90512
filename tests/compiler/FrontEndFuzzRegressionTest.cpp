// Inputs the front-end fuzz target found: a parse that fails with text
// tokens (names, numbers, literals, include paths) still on the parser's
// stack must release them. The sanitizer build's leak check is what fails
// when one is lost.
#include "ZorvDiagnostics.h"
#include "ZorvDriver.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(FrontEndFuzzRegressionTest, FailedParsesReleaseTheirTokens)
{
    const char *sources[] = {
        // The first finding: conditional blocks, a define, then a syntax error.
        "#define LEVEL 2\n#if (LEVEL >= 2)\nvar a;\n#else\nvar b;\n#endif\nvar d = ;\n",
        "#define S \"text\"\nvar a = b c;\n",
        "#include <x.zos>\nvar f(var a, var b) { x = \"lit\" 1; }",
        "#undef N\nvar 12;",
        "var t = [1, 'x', \"s\"",
        "var f() { g(a, \"b\", 0x10,",
    };
    for (const char *source : sources) {
        std::ostringstream messages;
        set_compiler_message_stream(&messages);
        bool ok = true;
        {
            zorv::Driver driver(nullptr);
            ok = driver.parseString(source, "fuzz.zos");
        }
        set_compiler_message_stream(nullptr);
        EXPECT_FALSE(ok) << source;
        EXPECT_NE(messages.str().find("zcc: error: fuzz.zos:"), std::string::npos) << source << "\n" << messages.str();
    }
}
