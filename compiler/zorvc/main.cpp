// zorvc: compiles Zorv scripts to a bytecode image with the same build
// sequence as the IDE's Build (zorv::runBuild).
#include "Bsp.h"
#include "CodeGenerator.h"
#include "ZorvBuild.h"
#include "ZorvDiagnostics.h"
#include "ZorvDriver.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char *const usageLine =
    "usage: zorvc [-O] [-g] [-D NAME=VALUE]... [-b PACKAGE.zbsp] -o OUT.zcs MAIN.zos [OTHER.zos...]\n";

struct Options {
    bool optimize = false;
    bool debug = false;
    std::vector<std::pair<std::string, std::string>> defines;
    std::string package;
    std::string output;
    std::vector<std::string> sources;
};

int usage(const std::string &problem)
{
    if (!problem.empty())
        std::cerr << "zorvc: " << problem << "\n";
    std::cerr << usageLine;
    return 2;
}

bool splitDefine(const std::string &text, Options &options)
{
    const size_t equals = text.find('=');
    if (equals == 0 || equals == std::string::npos)
        return false;
    options.defines.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    return true;
}

// Parses the command line; an empty text means success.
std::string parseArguments(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](std::string &into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        if (arg == "-O") {
            options.optimize = true;
        } else if (arg == "-g") {
            options.debug = true;
        } else if (arg == "-D") {
            std::string text;
            if (!value(text) || !splitDefine(text, options))
                return "-D expects NAME=VALUE";
        } else if (arg.rfind("-D", 0) == 0) {
            if (!splitDefine(arg.substr(2), options))
                return "-D expects NAME=VALUE";
        } else if (arg == "-b") {
            if (!value(options.package) || options.package.empty())
                return "-b expects a board support package";
        } else if (arg == "-o") {
            if (!value(options.output) || options.output.empty())
                return "-o expects an output file";
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option " + arg;
        } else {
            options.sources.push_back(arg);
        }
    }
    if (options.output.empty())
        return "no output file given";
    if (options.sources.empty())
        return "no source file given";
    return std::string();
}

void reportError(const std::string &text)
{
    compiler_message("zcc", "error", zorv::kColourError, "%s\n", text.c_str());
}

int compile(const Options &options)
{
    zorv::Bsp package;
    zorv::BuildRequest request;
    request.mainFile = options.sources.front();
    // Every script named on the command line is a place where includes are
    // looked up: the directory it lies in.
    for (const std::string &source : options.sources) {
        const size_t slash = source.rfind('/');
        request.includeDirectories.push_back(slash == std::string::npos ? std::string(".")
                                                                         : source.substr(0, slash + 1));
    }
    request.defines = options.defines;
    request.optimize = options.optimize;
    request.debug = options.debug;
    request.output = options.output;
    if (!options.package.empty()) {
        std::string error;
        if (!package.load(options.package.c_str(), &error)) {
            reportError(options.package + ": " + error);
            return 1;
        }
        request.bsp = &package;
    }
    const zorv::BuildResult result = zorv::runBuild(request);
    for (const std::string &message : result.defineMessages)
        compiler_message("zcc", "warning", zorv::kColourWarning, "%s\n", message.c_str());
    if (result.outcome == zorv::BuildResult::OutputFailed)
        reportError(options.output + ": cannot open for writing");
    if (!result.linkError.empty())
        reportError(result.linkError);
    return result.ok() ? 0 : 1;
}

// Script files are mapped into memory; one that another program cuts short
// while it is read raises SIGBUS on the pages it lost. That ends the compile
// as a failed one: a message, exit 1 and no image.
char outputToRemove[4096];

extern "C" void onBusError(int)
{
    static const char message[] = "zorvc: a script file was cut short while it was read\n";
    const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
    (void)written;
    if (outputToRemove[0] != '\0')
        ::unlink(outputToRemove);
    ::_exit(1);
}

void handleBusErrors(const std::string &output)
{
    if (output.size() < sizeof outputToRemove)
        std::memcpy(outputToRemove, output.c_str(), output.size() + 1);
    struct sigaction action = {};
    action.sa_handler = onBusError;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, nullptr);
    zorv::Driver::mapScriptFiles(true);
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    const std::string problem = parseArguments(argc, argv, options);
    if (!problem.empty())
        return usage(problem);
    handleBusErrors(options.output);
    const int status = compile(options);
    // A failed compile leaves no image behind, so an older one is never run
    // by mistake (unlink, unlike remove, never takes a directory).
    if (status != 0)
        ::unlink(options.output.c_str());
    return status;
}
