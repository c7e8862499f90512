// zorvc: compiles Zorv scripts to a bytecode image the way a Build does:
// generator, project defines, optimisation, board support package, driver,
// parse, macro and include pass, header, compile pass, link.
#include "Bsp.h"
#include "CodeGenerator.h"
#include "ZorvBlock.h"
#include "ZorvDiagnostics.h"
#include "ZorvDriver.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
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
    zorv::CodeGenerator generator;
    for (const auto &define : options.defines) {
        std::string message;
        generator.addDefine(define.first, define.second, &message);
        if (!message.empty())
            compiler_message("zcc", "warning", zorv::kColourWarning, "%s\n", message.c_str());
    }
    if (options.optimize)
        generator.setOptimizationLevel(1);
    if (!options.package.empty()) {
        std::string error;
        if (!package.load(options.package.c_str(), &error)) {
            reportError(options.package + ": " + error);
            return 1;
        }
        generator.attachBsp(&package);
    }
    for (const std::string &source : options.sources)
        generator.addSourceFile(source);

    zorv::Driver driver(&generator);
    driver.defines = generator.defines();
    const std::string &mainFile = options.sources.front();
    if (!driver.parseFile(mainFile) || !driver.root)
        return 1;
    if (!driver.root->preprocess(generator, driver.lineMap))
        return 1;

    // The image is built in memory (the generator seeks back for every
    // fixup, which on a file stream costs a system call each), then written
    // beside its destination in one piece and takes the real name only once
    // it is complete.
    std::ostringstream image(std::ios::out | std::ios::binary);
    const unsigned long errorsBefore = compiler_error_count;
    bool ok = generator.writeHeader(image, options.debug, false) && driver.root->compile(generator, image)
           && compiler_error_count == errorsBefore;
    if (ok) {
        std::string error;
        ok = generator.link(mainFile, image, error);
        if (!ok)
            reportError(error);
    }
    if (!ok || !image.good())
        return 1;
    const std::string bytes = image.str();
    const std::string temporary = options.output + ".tmp" + std::to_string(getpid());
    std::ofstream file(temporary, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!file) {
        reportError(options.output + ": cannot open for writing");
        return 1;
    }
    file.write(bytes.data(), std::streamsize(bytes.size()));
    file.flush();
    ok = file.good();
    file.close();
    if (!ok || std::rename(temporary.c_str(), options.output.c_str()) != 0) {
        reportError(options.output + ": cannot write the image");
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    const std::string problem = parseArguments(argc, argv, options);
    if (!problem.empty())
        return usage(problem);
    return compile(options);
}
