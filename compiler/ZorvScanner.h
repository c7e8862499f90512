#pragma once

#if !defined(yyFlexLexerOnce)
#include <FlexLexer.h>
#endif

#include "ZorvLocation.h"
#include "ZorvParser.hpp"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace zorv {

// Splits preprocessed text into the parser's tokens, each with its value
// (a heap string for the text tokens, else the token's own kind) and its
// location. Generated from ZorvScanner.l.
class Scanner : public yyFlexLexer
{
public:
    using Value = Parser::semantic_type;

    // Returned for a byte that starts no token; errorText() says which.
    static constexpr int InvalidToken = Parser::token::YYUNDEF;

    // `echo` is kept for callers that pass one; nothing is written to it.
    explicit Scanner(std::istream *input, std::ostream *echo = nullptr);
    ~Scanner() override;

    void setDebug(int flag) { m_debug = flag; }
    int debug() const { return m_debug; }

    // The next token's kind; 0 at the end of the text.
    int nextToken(Value *value, location *loc);

    const std::string &errorText() const { return m_errorText; }

    // A text token's value goes back here once the parser has taken its
    // text, and serves a later token (saves a heap string per token).
    void recycleText(std::string *text);

protected:
    // The engine's fatal errors throw instead of ending the process.
    void LexerError(const char *message) override;

private:
    int fail(location *loc, const std::string &message);
    std::string *newText(const char *text, size_t length);

    int m_debug = 0;
    std::string m_errorText;
    std::vector<std::string *> m_spareTexts;
};

} // namespace zorv
