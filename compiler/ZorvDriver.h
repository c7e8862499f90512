#pragma once

#include "ZorvIfBlock.h"
#include "ZorvLineMap.h"
#include "ZorvLocation.h"
#include "ZorvMacroTable.h"

#include <cstddef>
#include <functional>
#include <istream>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class ZorvBlock;
class ZorvNode;

namespace zorv {

class CodeGenerator;
class Scanner;

// Carries one source file through the front end: the line preprocessor
// (conditional directives and the line map back to source lines), then the
// scanner and the parser, which build the syntax tree the driver owns. Also
// the sink of the parser's errors.
class Driver
{
public:
    explicit Driver(CodeGenerator *generator);
    ~Driver();
    Driver(const Driver &) = delete;
    Driver &operator=(const Driver &) = delete;

    // Preprocesses and parses the file; "<path>: No such file or directory"
    // when it cannot be opened.
    bool parseFile(const std::string &path);
    bool parseStream(std::istream &input, const std::string &name);
    bool parseString(const std::string &text, const std::string &name);

    // The line preprocessor: writes the preprocessed text to `output`.
    bool preprocess(std::istream &input, std::ostream &output, const std::string &name);

    // Error sink of the parser: prints "file:line:column message" with the
    // line mapped back to the source, and marks the parse failed.
    void error(const location &loc, const std::string &message);
    void error(const std::string &message);

    void dumpLineMap(std::ostream &out) const;

    // The parser's hand-over of each top-level declaration, with the span
    // the tree's root takes when it starts with this declaration.
    void takeDeclaration(ZorvNode *declaration, const location &loc);

    bool traceScanning = false;
    std::string fileName;
    Scanner *scanner = nullptr;
    CodeGenerator *generator = nullptr;
    ZorvBlock *root = nullptr;
    // When set, each top-level declaration goes to the sink as soon as it is
    // parsed (the sink owns it) and no tree is built: `root` stays null, and
    // the count and the span of the first declaration (in preprocessed lines)
    // stand for it.
    std::function<void(ZorvNode *)> declarationSink;
    size_t declarationCount = 0;
    location firstDeclaration;
    LineMap lineMap;
    MacroTable defines;      // in force before the file starts (a copy of the generator's)
    MacroTable localDefines; // from this file's #define lines
    bool failed = false;
    std::vector<IfBlock> ifStack;
    int inputLine = 0;
    int outputLine = 0;

private:
    // The line preprocessor over text already read; the output may be the
    // text itself (it never runs ahead of what the loop has read).
    bool preprocessText(std::string_view text, std::ostream &output, const std::string &name);
    // Preprocesses the text over itself (`capacity` leaves room for a last
    // line end), then parses it.
    bool parseText(char *text, size_t size, size_t capacity, const std::string &name);
    bool processLine(const std::string &line, std::ostream &output);
    bool processDirective(const std::string &text, std::ostream &output);
    bool passThrough(const std::string &text, std::ostream &output);
    void writeLine(const std::string &text, std::ostream &output);
    void dropLine();
    bool linesKept() const;
    bool operandValue(const std::string &operand, int *value);
    bool compare(const std::string &left, const std::string &op, const std::string &right, bool *result);
    void openBlock(bool condition, bool enclosingActive);
    bool addElif(bool condition);
    bool addElse();
    bool closeBlock();
    void startMapEntry();
    void preprocessorError(const char *format, const std::string &argument = std::string());
    void deleteTree();

    struct DirectivePatterns;
    // Compiled once per process and shared by every driver (read-only).
    static const DirectivePatterns &patterns();

    size_t m_mapEntry = 0; // line map entry that counts the lines dropped now
};

} // namespace zorv
