#pragma once

#include <ostream>
#include <string>

// Source positions as the scanner advances them and the parser carries them.
// The parser generator is told to use this type for its locations, so the
// syntax tree can take one without depending on generated code.
namespace zorv {

class position
{
public:
    explicit position(const std::string *file = nullptr, int line = 1, int column = 1)
        : filename(file), line(line), column(column) {}

    void initialize(const std::string *file = nullptr, int l = 1, int c = 1)
    {
        filename = file;
        line = l;
        column = c;
    }
    void lines(int count = 1)
    {
        if (count) {
            column = 1;
            line += count;
        }
    }
    void columns(int count = 1) { column = column + count < 1 ? 1 : column + count; }

    // The file name string is owned by the driver and outlives the parse.
    const std::string *filename;
    int line;
    int column;
};

inline bool operator==(const position &a, const position &b)
{
    return a.line == b.line && a.column == b.column
        && (a.filename == b.filename || (a.filename && b.filename && *a.filename == *b.filename));
}
inline bool operator!=(const position &a, const position &b) { return !(a == b); }

class location
{
public:
    explicit location(const position &b = position(), const position &e = position())
        : begin(b), end(e) {}
    explicit location(const std::string *file, int line = 1, int column = 1)
        : begin(file, line, column), end(file, line, column) {}

    void initialize(const std::string *file = nullptr, int line = 1, int column = 1)
    {
        begin.initialize(file, line, column);
        end = begin;
    }
    void step() { begin = end; }
    void columns(int count = 1) { end.columns(count); }
    void lines(int count = 1) { end.lines(count); }

    position begin;
    position end;
};

inline bool operator==(const location &a, const location &b) { return a.begin == b.begin && a.end == b.end; }
inline bool operator!=(const location &a, const location &b) { return !(a == b); }

// "file:line.column" or "file:line.column-column" (used only in parser traces).
inline std::ostream &operator<<(std::ostream &out, const location &loc)
{
    if (loc.begin.filename)
        out << *loc.begin.filename << ':';
    out << loc.begin.line << '.' << loc.begin.column;
    if (loc.end.line != loc.begin.line)
        out << '-' << loc.end.line << '.' << loc.end.column;
    else if (loc.end.column != loc.begin.column)
        out << '-' << loc.end.column;
    return out;
}

} // namespace zorv
