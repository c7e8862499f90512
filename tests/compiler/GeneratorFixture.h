#pragma once

#include "CodeGenerator.h"
#include "ImageChecker.h"
#include "InstructionSet.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace zorv::test {

// One compilation driven through the generator's API into an in-memory
// image. Every linked image goes through the image checker.
struct GeneratorFixture {
    CodeGenerator gen;
    std::stringstream out{std::ios::in | std::ios::out | std::ios::binary};

    explicit GeneratorFixture(int optimization = 0, bool debug = false)
    {
        gen.setOptimizationLevel(optimization);
        gen.writeHeader(out, debug, false);
    }

    uint32_t pos() { return uint32_t(std::streamoff(out.tellp())); }
    std::string bytes() const { return out.str(); }

    // The instructions written from `from` up to the put position.
    std::string code(uint32_t from = CodeGenerator::CodeStart)
    {
        std::vector<std::string> problems;
        std::string text;
        for (const DecodedInstruction &i : decodeCode(bytes(), from, pos(), &problems))
            text += formatInstruction(i) + "\n";
        for (const std::string &p : problems)
            ADD_FAILURE() << p;
        return text;
    }

    void beginFunction(const std::string &name, const std::vector<std::string> &parameters = {})
    {
        std::string error;
        const std::vector<uint32_t> kinds(parameters.size(), KindIdentifier);
        ASSERT_TRUE(gen.beginFunction(name, parameters, kinds, false, out, error)) << error;
    }
    void endFunction()
    {
        std::string error;
        ASSERT_TRUE(gen.endFunction(out, error)) << error;
    }
    void emptyMain()
    {
        beginFunction("main");
        endFunction();
    }

    // Links and checks the image; the link must succeed.
    ImageReport link(const std::string &mainFile = "/project/main.zos")
    {
        std::string error;
        EXPECT_TRUE(gen.link(mainFile, out, error)) << error;
        ImageReport report = ImageChecker::check(bytes());
        EXPECT_TRUE(report.ok()) << report.problemText() << report.listing();
        return report;
    }

    // Links expecting failure; returns the message.
    std::string linkError(const std::string &mainFile = "/project/main.zos")
    {
        std::string error;
        EXPECT_FALSE(gen.link(mainFile, out, error));
        return error;
    }
};

} // namespace zorv::test
