#include "ZorvFileName.h"

#include <unordered_set>

namespace {

// Node-based, so the texts never move; names are few and live as long as
// the process.
std::unordered_set<std::string> &names()
{
    static std::unordered_set<std::string> table;
    return table;
}

const std::string *g_lastName = nullptr;

const std::string *intern(const std::string &text)
{
    // Nodes of one file follow each other: the last name is the likely one,
    // and when `text` is that shared string itself no comparison is needed.
    if (g_lastName && (&text == g_lastName || *g_lastName == text))
        return g_lastName;
    g_lastName = &*names().insert(text).first;
    return g_lastName;
}

} // namespace

ZorvFileName::ZorvFileName()
{
    // Records and nodes made without a location take this one often.
    static const std::string *const none = &*names().insert(std::string()).first;
    m_text = none;
}

ZorvFileName::ZorvFileName(const std::string &text) : m_text(intern(text))
{
}
