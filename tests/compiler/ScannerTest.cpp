/*
 * Runs short scripts through the scanner and compares the result with hand-written token lists.
 * The helper `scan` turns each token into one string holding kind, text and location, so a single
 * vector comparison checks number, order, content and position together. One location object is
 * passed to every `nextToken` call of a run, so positions build up from token to token. A stream
 * ends at kind 0 or at the first invalid token, whose error item is then the last one.
 */
#include "ZorvScanner.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Token = zorv::Parser::token;

// The token stream of `text` as "kind text line:col-line:col" items; a scan
// error ends the stream with "error <message> line:col".
std::vector<std::string> scan(const std::string &text)
{
    std::istringstream input(text);
    std::ostringstream echo;
    zorv::Scanner scanner(&input, &echo);
    const std::string file = "t.zos";
    zorv::location loc(&file);
    std::vector<std::string> tokens;
    // The bound ends the loop even if the scanner stops making progress and does not return 0.
    for (int guard = 0; guard < 10000; ++guard) {
        zorv::Scanner::Value value{};
        const int kind = scanner.nextToken(&value, &loc);
        if (kind == 0)
            break;
        std::ostringstream item;
        if (kind == zorv::Scanner::InvalidToken) {
            item << "error " << scanner.errorText() << ' ' << loc.begin.line << ':' << loc.begin.column;
            tokens.push_back(item.str());
            break;
        }
        item << kind;
        // Kinds up to `Lex_Include` hand over a heap string that the caller must delete. In the
        // table below, 258 to 268 come with text, while 269 and above show a location alone.
        const bool textToken = kind <= Token::Lex_Include;
        if (textToken) {
            item << ' ' << *value.text;
            delete value.text;
        } else {
            EXPECT_EQ(value.token, kind);
        }
        item << ' ' << loc.begin.line << ':' << loc.begin.column << '-' << loc.end.line << ':' << loc.end.column;
        tokens.push_back(item.str());
    }
    EXPECT_EQ(echo.str(), "") << "nothing is echoed";
    return tokens;
}

struct Case
{
    const char *text;
    std::vector<std::string> tokens;
};

TEST(ScannerTest, TokenStreamsWithLocations)
{
    // A token's begin stays at the start of an unbroken run: in `a+b` the plus is 1:1-1:3 and `b`
    // is 1:1-1:4, while a space moves begin forward. An error reports its own column instead.
    const Case cases[] = {
        {"ifx in then", {"258 ifx 1:1-1:4", "314 1:5-1:7", "258 then 1:8-1:12"}},
        {"09 0xZ", {"264 09 1:1-1:3", "263 0 1:4-1:5", "258 xZ 1:4-1:7"}},
        {"1a 1.5", {"263 1 1:1-1:2", "258 a 1:1-1:3", "263 1 1:4-1:5", "302 1:4-1:6", "263 5 1:4-1:7"}},
        {"a+b", {"258 a 1:1-1:2", "321 1:1-1:3", "258 b 1:1-1:4"}},
        {"'\\x41' 'a' '\\n'", {"266 '\\x41' 1:1-1:7", "266 'a' 1:8-1:11", "266 '\\n' 1:12-1:16"}},
        {"/***/", {"322 1:1-1:2", "323 1:1-1:3", "323 1:1-1:4", "323 1:1-1:5", "322 1:1-1:6"}},
        {"/* x **/ y */z", {"258 z 1:14-1:15"}},
        {"/* a\nb */ c", {"258 c 2:2-2:3"}},
        {"// c\n  x", {"258 x 2:3-2:4"}},
        {"#include <lib.zos>", {"268 lib.zos> 1:1-1:19"}},
        {"#include \"sub/my-lib.zos\"", {"268 sub/my-lib.zos\" 1:1-1:26"}},
        {"#define (N) 5", {"259 N 1:1-1:11", "260 5 1:1-1:14"}},
        {"#define M -1", {"259 M 1:1-1:10", "260 -1 1:1-1:13"}},
        {"#define S \"a b\"", {"259 S 1:1-1:10", "261 \"a b\" 1:1-1:16"}},
        {"#definex 1", {"259 x 1:1-1:9", "260 1 1:1-1:11"}},
        {"#undef AB\nx", {"262 AB 1:1-1:10", "258 x 2:1-2:2"}},
        {"\"two\nlines\" x", {"267 \"two\nlines\" 1:1-1:12", "258 x 1:13-1:14"}},
        {"x <<= >>= << >= && || ++ --",
         {"258 x 1:1-1:2", "296 1:3-1:6", "297 1:7-1:10", "303 1:11-1:13", "311 1:14-1:16", "313 1:17-1:19",
          "312 1:20-1:22", "315 1:23-1:25", "316 1:26-1:28"}},
        {"var sizeof case default if else switch do while for goto continue break return",
         {"301 1:1-1:4", "269 1:5-1:11", "270 1:12-1:16", "271 1:17-1:24", "272 1:25-1:27", "273 1:28-1:32",
          "274 1:33-1:39", "275 1:40-1:42", "276 1:43-1:48", "277 1:49-1:52", "278 1:53-1:57", "279 1:58-1:66",
          "280 1:67-1:72", "281 1:73-1:79"}},
        // Faults: unknown bytes are errors at their own position.
        {"a $b", {"258 a 1:1-1:2", "error Unknown token $! 1:3"}},
        {"\n  @", {"error Unknown token @! 2:3"}},
        {"x \xC3\xA9", {"258 x 1:1-1:2", "error Unknown token \\xC3! 1:3"}},
        {"x \"open", {"258 x 1:1-1:2", "error unterminated string literal 1:3"}},
        {"'ab'", {"error Unknown token '! 1:1"}},
        {"/* open", {"322 1:1-1:2", "323 1:1-1:3", "258 open 1:4-1:8"}},
        {"#define N\nx", {"259 N 1:1-1:10", "error incomplete directive line 1:10"}},
        {"#include\n", {"error incomplete directive line 1:9"}},
        {"#define # 1", {"error Unknown token # in directive! 1:9"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scan(c.text), c.tokens) << c.text;
}

TEST(ScannerTest, NulBytesAndLongInput)
{
    // The explicit length 3 keeps the NUL and the `b` after it; built from the bare literal, the
    // string would stop after `a`.
    EXPECT_EQ(scan(std::string("a\0b", 3)), (std::vector<std::string>{"258 a 1:1-1:2", "error Unknown token \\x00! 1:2"}));

    const std::string longName(200000, 'n');
    const std::vector<std::string> tokens = scan(longName + " /*" + std::string(200000, ' ') + "*/ x");
    ASSERT_EQ(tokens.size(), 2u);
    // The name takes 200000 columns, the space 1, the comment 2 + 200000 + 2 and the last space 1.
    // That makes 400006, so `x` starts at column 400007.
    EXPECT_EQ(tokens[1], "258 x 1:400007-1:400008");
}

} // namespace
