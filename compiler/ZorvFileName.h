#pragma once

#include <ostream>
#include <string>

// The name of a source file as syntax nodes and debug records carry it.
// Every node keeps one, so the text is stored once per distinct name for the
// whole process and a copy is a pointer.
class ZorvFileName
{
public:
    ZorvFileName();
    ZorvFileName(const std::string &text);
    ZorvFileName(const char *text) : ZorvFileName(std::string(text)) {}

    const std::string &str() const { return *m_text; }
    operator const std::string &() const { return *m_text; }
    bool empty() const { return m_text->empty(); }

    friend bool operator==(const ZorvFileName &a, const ZorvFileName &b) { return a.m_text == b.m_text; }
    friend bool operator!=(const ZorvFileName &a, const ZorvFileName &b) { return a.m_text != b.m_text; }
    friend std::ostream &operator<<(std::ostream &out, const ZorvFileName &name) { return out << *name.m_text; }

private:
    const std::string *m_text;
};
