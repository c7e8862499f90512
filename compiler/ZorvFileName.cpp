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
    // Nodes of one file follow each other: the last name is the likely one.
    if (g_lastName && *g_lastName == text)
        return g_lastName;
    g_lastName = &*names().insert(text).first;
    return g_lastName;
}

} // namespace

ZorvFileName::ZorvFileName() : m_text(intern(std::string()))
{
}

ZorvFileName::ZorvFileName(const std::string &text) : m_text(intern(text))
{
}
