// Escape sequence replacement for string literal texts.

#include "ZorvLiteral.h"

namespace {

// 8 and 9 end an octal escape: \18 is byte 1 followed by the character 8.
bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// Gives 0 to 15, or -1 for any other character; the \x loop below stops on the negative result.
int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Makes one pass over the text, copying plain characters, the surrounding quotes among them. text
// must not be this node's own value, which is cleared before text is read.
bool ZorvLiteral::unescape(const std::string &text)
{
    value.clear();
    // No escape yields more characters than it takes up, so the input length is enough.
    value.reserve(text.size());

    const size_t length = text.size();
    size_t i = 0;
    while (i < length) {
        const char c = text[i++];
        if (c != '\\') {
            value += c;
            continue;
        }
        if (i == length)
            break; // a trailing backslash is dropped

        const char escape = text[i++];
        switch (escape) {
        case '"':
        case '\'':
        case '\\':
            value += escape;
            break;
        case '0': value += '\0'; break;
        case 'a': value += '\a'; break;
        case 'b': value += '\b'; break;
        case 'f': value += '\f'; break;
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 't': value += '\t'; break;
        case 'v': value += '\v'; break;
        case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
            unsigned code = static_cast<unsigned>(escape - '0');
            // At most two more digits join the first: \101 goes 1, 8, 65 and yields the letter A.
            for (int more = 0; more < 2 && i < length && isOctalDigit(text[i]); ++more)
                code = code * 8 + static_cast<unsigned>(text[i++] - '0');
            // Three digits can exceed a byte, so only the low eight bits stay: \777 is 511 and
            // becomes 255.
            value += static_cast<char>(code & 0xFF);
            break;
        }
        case 'x':
        case 'X': {
            // -1 means that no digit has been read yet. \x41 goes from -1 to 4 to 65, and a third
            // digit would be left as ordinary text.
            int code = -1;
            for (int digits = 0; digits < 2 && i < length && hexDigitValue(text[i]) >= 0; ++digits)
                code = (code < 0 ? 0 : code * 16) + hexDigitValue(text[i++]);
            // Without a digit after it, the escape is kept as written.
            if (code < 0) {
                value += '\\';
                value += escape;
            } else {
                value += static_cast<char>(code);
            }
            break;
        }
        default:
            // An unknown escape keeps its backslash, so \q stays two characters.
            value += '\\';
            value += escape;
            break;
        }
    }
    return true;
}
