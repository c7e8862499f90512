/*
 * Exercises CommandLineParser without starting a process: makeParser sets up a small option set,
 * parse feeds it an argument list behind a made-up program path, and the tests then query the
 * parser for values, positional arguments, error text and help text.
 */
#include "CommandLineParser.h"

#include <gtest/gtest.h>

namespace {

CommandLineParser makeParser()
{
    CommandLineParser parser;
    parser.setApplicationDescription("Test tool.");
    parser.setApplicationVersion({0, 5, 0});
    parser.addVersionOption();
    parser.addHelpOption();
    parser.addOption(CommandLineOption({"d", "disassembler"}, "Disassemble."));
    parser.addOption(CommandLineOption({"j", "json"}, "JSON."));
    parser.addOption(CommandLineOption({"p", "port"}, "Port.", "port", "5542"));
    // An option without a value name takes no value. Its default is not handed out either:
    // value("verbose") is expected to be empty, not "unused".
    parser.addOption(CommandLineOption({"verbose"}, "", "", "unused"));
    return parser;
}

bool parse(CommandLineParser &parser, std::vector<std::string> args)
{
    args.insert(args.begin(), "/usr/bin/tool");
    std::vector<const char *> argv;
    // The pointers refer to the strings in args, so the program name must be inserted before this
    // loop. They die with args, yet the tests query the parser afterwards.
    for (const std::string &arg : args)
        argv.push_back(arg.c_str());
    return parser.process(int(argv.size()), argv.data());
}

} // namespace

TEST(CommandLineParser, ClustersAndValues)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string port;
        bool disassembler;
        bool json;
        std::vector<std::string> positional;
        std::string error;
    };
    // In a cluster, the first option that takes a value swallows the rest: "-dp6000" gives port
    // 6000 and "-pd" gives port "d". With nothing left it takes the next argument, even "-x". A
    // long option accepts a value only after '=', so "--port 7" fails. Parsing stops at the first
    // error but keeps what was set before it, as "-d --Json" shows. An empty argument is dropped,
    // while "-" is positional.
    const std::vector<Case> cases = {
        {{"-dj"}, true, "5542", true, true, {}, ""},
        {{"-dp6000"}, true, "6000", true, false, {}, ""},
        {{"-dp", "-x"}, true, "-x", true, false, {}, ""},
        {{"-pd"}, true, "d", false, false, {}, ""},
        {{"-p"}, false, "5542", false, false, {}, "Missing value after '-p'."},
        {{"--port=7"}, true, "7", false, false, {}, ""},
        {{"--port="}, true, "", false, false, {}, ""},
        {{"--port", "7"}, false, "5542", false, false, {}, "Missing value after '--port'."},
        {{"--json=1"}, false, "5542", false, false, {}, "Unexpected value after '--json'."},
        {{"--json="}, false, "5542", false, false, {}, "Unexpected value after '--json'."},
        {{"-", "", "a"}, true, "5542", false, false, {"-", "a"}, ""},
        {{"-q"}, false, "5542", false, false, {}, "Unknown option 'q'."},
        {{"--"}, false, "5542", false, false, {}, "Unknown option ''."},
        {{"-d", "--Json"}, false, "5542", true, false, {}, "Unknown option 'Json'."},
    };
    for (const Case &c : cases) {
        CommandLineParser parser = makeParser();
        EXPECT_EQ(parse(parser, c.args), c.ok) << c.args.front();
        EXPECT_EQ(parser.value("port"), c.port) << c.args.front();
        EXPECT_EQ(parser.isSet("disassembler"), c.disassembler) << c.args.front();
        EXPECT_EQ(parser.isSet("j"), c.json) << c.args.front();
        EXPECT_EQ(parser.positionalArguments(), c.positional) << c.args.front();
        EXPECT_EQ(parser.errorText(), c.error) << c.args.front();
    }
}

TEST(CommandLineParser, RepeatedOptionsAndQueries)
{
    CommandLineParser parser = makeParser();
    ASSERT_TRUE(parse(parser, {"-p1", "--verbose", "--port=2", "file"}));
    EXPECT_EQ(parser.value("port"), "2");
    EXPECT_EQ(parser.values("p"), (std::vector<std::string>{"1", "2"}));
    // There is one entry per occurrence, but not in command line order: --verbose stood between
    // the two ports.
    EXPECT_EQ(parser.optionNames(), (std::vector<std::string>{"port", "port", "verbose"}));
    EXPECT_EQ(parser.value("verbose"), "");
    // An unset option without a default yields a list with one empty string, not an empty list.
    EXPECT_EQ(parser.values("json"), (std::vector<std::string>{""}));
    EXPECT_FALSE(parser.isSet("nothing"));
    EXPECT_EQ(parser.value("nothing"), "");
    EXPECT_EQ(parser.values("nothing"), (std::vector<std::string>{""}));
    // One taken name is enough for refusal, although "x" is free.
    EXPECT_FALSE(parser.addOption(CommandLineOption({"x", "port"}, "taken")));
    EXPECT_FALSE(parser.addOption(CommandLineOption({}, "no name")));
}

TEST(CommandLineParser, HelpLayout)
{
    CommandLineParser parser;
    parser.setApplicationDescription("Tool.");
    parser.setApplicationVersion({1, 2});
    EXPECT_EQ(parser.versionText(), "Tool. 1.2\n");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(CommandLineOption({"p", "port"}, "Port.", "port"));
    parser.addOption(CommandLineOption({"verbose"}, ""));
    // Even an empty argument list supplies the program path, which the help text needs for its
    // first two lines.
    parse(parser, {});
    EXPECT_EQ(parser.helpText(),
              "tool 1.2\n"
              "Usage: /usr/bin/tool [options]\n"
              "Tool.\n"
              "Options:\n"
              " -v, --version    \tDisplays version information.\n"
              " -h, --help       \tDisplays help on commandline options.\n"
              " -p, --port <port>\tPort.\n"
              " --verbose\n");
}
