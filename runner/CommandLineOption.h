#pragma once

#include <string>
#include <vector>

// One option of velmora-zdb's command line: its names (without dashes), the
// help description, the value name (empty for a switch) and the default.
class CommandLineOption
{
public:
    CommandLineOption() = default;
    CommandLineOption(std::vector<std::string> names, std::string description,
                      std::string valueName = std::string(), std::string defaultValue = std::string());

    const std::vector<std::string> &names() const { return m_names; }
    const std::string &description() const { return m_description; }
    const std::string &valueName() const { return m_valueName; }
    const std::string &defaultValue() const { return m_defaultValue; }

    // The first name longer than one character, else the first name.
    std::string displayName() const;

    bool operator==(const CommandLineOption &other) const { return m_names == other.m_names; }
    // Keyed by the first name; an option without names orders first.
    bool operator<(const CommandLineOption &other) const;

private:
    std::vector<std::string> m_names;
    std::string m_description;
    std::string m_valueName;
    std::string m_defaultValue;
};
