/*
 * Stores the texts that describe a command-line option and derives its display name and its sort
 * order from the list of names.
 */
#include "CommandLineOption.h"

#include <utility>

CommandLineOption::CommandLineOption(std::vector<std::string> names, std::string description,
                                     std::string valueName, std::string defaultValue)
    : m_names(std::move(names))
    , m_description(std::move(description))
    , m_valueName(std::move(valueName))
    , m_defaultValue(std::move(defaultValue))
{
}

std::string CommandLineOption::displayName() const
{
    for (const std::string &name : m_names) {
        if (name.size() > 1)
            return name;
    }
    return m_names.empty() ? std::string() : m_names.front();
}

bool CommandLineOption::operator<(const CommandLineOption &other) const
{
    // Tested first so that two options without names count as equal; otherwise each would order
    // before the other, which an ordered container does not allow.
    if (other.m_names.empty())
        return false;
    if (m_names.empty())
        return true;
    // byte-wise, the shorter of two names with a common prefix first
    return m_names.front().compare(other.m_names.front()) < 0;
}
