/*
 * Lets tests build syntax trees by hand, without a parser, and query them against made-up symbol
 * tables. Short builder functions return raw heap nodes that nest inside one another. The finished
 * root goes into a NodePtr or a plain delete, which frees the whole tree. A fake symbol source
 * answers the lookups that constant folding makes, from maps the test fills beforehand, and a
 * capture object collects diagnostic text while it lives.
 */
#pragma once

#include "ZorvDiagnostics.h"
#include "ZorvNodes.h"
#include "ZorvSymbolQueries.h"

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ast_test {

// Collects the compiler's diagnostics for the lifetime of the object.
class MessageCapture
{
public:
    // Captures do not nest: the destructor sets the stream to null, not back to the one that was
    // set before.
    MessageCapture() { set_compiler_message_stream(&buffer); }
    ~MessageCapture() { set_compiler_message_stream(nullptr); }
    std::string text() const { return buffer.str(); }

private:
    std::ostringstream buffer;
};

// Symbol tables of a compilation, filled by the test.
class FakeSymbols : public zorv::SymbolQueries
{
public:
    uint32_t word = 4;
    std::set<std::string> variables;
    std::map<std::string, uint32_t> globals;
    std::map<std::string, std::vector<uint32_t>> numberArrays;
    std::map<std::string, std::vector<std::string>> stringArrays; // texts without quotes
    std::map<std::string, uint32_t> registers;                    // "PA.ODR" -> address

    uint32_t wordSize() const override { return word; }
    bool isDeclared(const std::string &name) const override
    {
        return variables.count(name) || globals.count(name) || isStaticArray(name);
    }
    bool isStaticArray(const std::string &name) const override
    {
        return numberArrays.count(name) || stringArrays.count(name);
    }
    bool isNumberArray(const std::string &name) const override { return numberArrays.count(name) > 0; }
    uint8_t arraySize(const std::string &name) const override
    {
        // A name in both tables counts as a number array. The size is cut to 8 bits, so keep test
        // arrays to 255 members; 0 is also the answer for an unknown name.
        if (numberArrays.count(name))
            return static_cast<uint8_t>(numberArrays.at(name).size());
        if (stringArrays.count(name))
            return static_cast<uint8_t>(stringArrays.at(name).size());
        return 0;
    }
    bool numberArrayContains(const std::string &name, uint32_t value) const override
    {
        auto it = numberArrays.find(name);
        if (it == numberArrays.end())
            return false;
        for (uint32_t v : it->second)
            if (v == value)
                return true;
        return false;
    }
    bool stringArrayContains(const std::string &name, const std::string &literal) const override
    {
        auto it = stringArrays.find(name);
        // The literal arrives with its quotes, and anything shorter than two characters would make
        // size() - 2 wrap around.
        if (it == stringArrays.end() || literal.size() < 2)
            return false;
        // For "ab" in quotes the size is 4, so substr(1, 2) yields ab. Escapes inside the quotes
        // are compared as written.
        const std::string text = literal.substr(1, literal.size() - 2);
        for (const std::string &s : it->second)
            if (s == text)
                return true;
        return false;
    }
    bool globalVariableAddress(const std::string &name, uint32_t &address) const override
    {
        auto it = globals.find(name);
        if (it == globals.end())
            return false;
        // The output is written only on success; for an unknown name the caller's value stays as
        // it was.
        address = it->second;
        return true;
    }
    uint32_t peripheralRegisterAddress(const std::string &periphery, const std::string &reg) const override
    {
        auto it = registers.find(periphery + "." + reg);
        // An unknown register reads as address 0, the same as one stored with 0.
        return it == registers.end() ? 0 : it->second;
    }
};

using NodePtr = std::unique_ptr<ZorvNode>;

inline ZorvIdentifier *id(const std::string &name, unsigned cls = ZorvIdentifier::ClassIdentifier, uint32_t value = 0)
{
    auto *node = new ZorvIdentifier(name);
    node->identifierClass = cls;
    node->value = value;
    return node;
}

inline ZorvInteger *num(uint32_t value)
{
    return new ZorvInteger(value);
}

inline ZorvLiteral *lit(const std::string &token)
{
    auto *node = new ZorvLiteral();
    // The token is passed as in source, with its quotes and backslashes; unescape stores the plain
    // text.
    node->unescape(token);
    return node;
}

inline ZorvBinaryOp *bin(int op, ZorvNode *left, ZorvNode *right)
{
    return new ZorvBinaryOp(op, left, right);
}

// Members are appended in order, and a null member is allowed, which the dump tests use.
inline ZorvCompoundExpression *group(std::initializer_list<ZorvNode *> members)
{
    auto *node = new ZorvCompoundExpression();
    for (ZorvNode *member : members)
        node->append(member);
    return node;
}

inline ZorvNodeList *list(std::initializer_list<ZorvNode *> members)
{
    return new ZorvNodeList(members);
}

// A location in one file; the file name string must outlive the call.
inline zorv::location at(const std::string *file, int bline, int bcol, int eline, int ecol)
{
    // The end column is one past the last character: a one-letter name at column 5 ends at 6.
    return zorv::location(zorv::position(file, bline, bcol), zorv::position(file, eline, ecol));
}

} // namespace ast_test
