/*
 * Turns an argument vector into option values and positional arguments by matching it against
 * options registered beforehand. Options must be added before process() runs, because names are
 * looked up as they are met and an unknown one ends the parse with an error text. process() reads
 * long options itself and hands the letters after a single dash to parseShortOptions(), which may
 * consume the following argument. Both store into the same multimap, which isSet(), value(),
 * values() and optionNames() query afterwards.
 */
#include "CommandLineParser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <boost/filesystem/path.hpp>
#include <iostream>

void CommandLineParser::setApplicationVersion(const std::vector<int> &numbers)
{
    std::string text;
    // Each number gets a dot and the last dot is removed again: {1, 4, 2} becomes "1.4.2.", then
    // "1.4.2". An empty list stays an empty text.
    for (int number : numbers)
        text += std::to_string(number) + ".";
    if (!text.empty())
        text.pop_back();
    m_applicationVersion = text;
}

CommandLineParser::OptionList::const_iterator CommandLineParser::findOption(const std::string &name) const
{
    // A linear search over the names of each option; end() means unknown. Adding to the deque
    // invalidates the returned iterator.
    return std::find_if(m_options.begin(), m_options.end(), [&name](const CommandLineOption &option) {
        const auto &names = option.names();
        return std::find(names.begin(), names.end(), name) != names.end();
    });
}

bool CommandLineParser::addOption(const CommandLineOption &option)
{
    if (option.names().empty())
        return false;
    // Every name is checked before anything is stored, so a refused option leaves the list as it
    // was.
    for (const std::string &name : option.names()) {
        if (findOption(name) != m_options.end())
            return false;
    }
    m_options.push_back(option);
    return true;
}

CommandLineOption CommandLineParser::makeVersionOption()
{
    return CommandLineOption({"v", "version"}, "Displays version information.");
}

CommandLineOption CommandLineParser::addVersionOption()
{
    auto found = findOption("version");
    if (found != m_options.end())
        return *found;
    CommandLineOption option = makeVersionOption();
    m_options.push_front(option);
    return option;
}

CommandLineOption CommandLineParser::addHelpOption()
{
    auto found = findOption("help");
    if (found != m_options.end())
        return *found;
    CommandLineOption option({"h", "help"}, "Displays help on commandline options.");
    // Keeps version ahead of help in the list. A front option whose first name is "v" is taken
    // off, help goes in, and a newly made version option goes before it, giving v, h and then the
    // rest.
    if (!m_options.empty() && !m_options.front().names().empty() && m_options.front().names().front() == "v") {
        m_options.pop_front();
        m_options.push_front(option);
        m_options.push_front(makeVersionOption());
    } else {
        m_options.push_front(option);
    }
    return option;
}

bool CommandLineParser::addPositionalArgument(const std::string &name, const std::string &description)
{
    for (const auto &entry : m_positionalDescriptions) {
        if (entry.first == name)
            return false;
    }
    m_positionalDescriptions.emplace_back(name, description);
    return true;
}

bool CommandLineParser::process(int argc, const char *const *argv)
{
    m_arguments.clear();
    for (int i = 0; i < argc; ++i)
        m_arguments.emplace_back(argv[i] ? argv[i] : "");
    m_optionValues.clear();
    m_positional.clear();
    if (!m_arguments.empty())
        m_programName = m_arguments.front();

    // parseShortOptions() also advances position when an option takes the next argument as its
    // value, so that argument is not read again here. Index 0 is the program name.
    for (size_t position = 1; position < m_arguments.size(); ++position) {
        const std::string &argument = m_arguments[position];
        if (argument.empty())
            continue;
        if (argument[0] != '-' || argument == "-") {
            m_positional.push_back(argument);
            continue;
        }
        if (argument[1] != '-') {
            if (!parseShortOptions(argument.substr(1), position))
                return false;
            continue;
        }
        const size_t equals = argument.find('=');
        const bool hasValue = equals != std::string::npos;
        // The argument begins with two dashes, so equals is at least 2 and the length cannot
        // underflow. For "--out=a=b" equals is 5, the name is "out" and the value "a=b".
        const std::string name = hasValue ? argument.substr(2, equals - 2) : argument.substr(2);
        auto option = findOption(name);
        if (option == m_options.end()) {
            m_errorText = "Unknown option '" + name + "'.";
            return false;
        }
        const std::string &first = option->names().front();
        // Recognised by the first name, so "--help" compares as "h" too. Neither call returns:
        // later arguments are not looked at, while an error earlier on the line ends the parse
        // before help is reached.
        if (first == "h")
            showHelp(0);
        if (first == "v")
            showVersion();
        if (option->valueName().empty()) {
            if (hasValue) {
                m_errorText = "Unexpected value after '--" + name + "'.";
                return false;
            }
            m_optionValues.emplace(*option, std::string());
        } else {
            if (!hasValue) {
                m_errorText = "Missing value after '--" + name + "'.";
                return false;
            }
            m_optionValues.emplace(*option, argument.substr(equals + 1));
        }
    }
    return true;
}

bool CommandLineParser::parseShortOptions(const std::string &cluster, size_t &position)
{
    // Handles one letter and recurses for the rest while the letters are switches. With switches a
    // and b and a value option o, "-abofile" stores a, b and then o with "file"; "-abo file" takes
    // "file" from the next argument.
    const std::string name = cluster.substr(0, 1);
    auto option = findOption(name);
    if (option == m_options.end()) {
        m_errorText = "Unknown option '" + name + "'.";
        return false;
    }
    const std::string &first = option->names().front();
    if (first == "h")
        showHelp(0);
    if (first == "v")
        showVersion();
    if (option->valueName().empty()) {
        m_optionValues.emplace(*option, std::string());
        if (cluster.size() > 1)
            return parseShortOptions(cluster.substr(1), position);
        return true;
    }
    if (cluster.size() > 1) {
        m_optionValues.emplace(*option, cluster.substr(1));
        return true;
    }
    // The next argument is taken whatever it looks like, so "-o -a" gives o the value "-a".
    if (position + 1 >= m_arguments.size()) {
        m_errorText = "Missing value after '-" + name + "'.";
        return false;
    }
    ++position;
    m_optionValues.emplace(*option, m_arguments[position]);
    return true;
}

bool CommandLineParser::isSet(const std::string &name) const
{
    auto option = findOption(name);
    return option != m_options.end() && isSet(*option);
}

bool CommandLineParser::isSet(const CommandLineOption &option) const
{
    return m_optionValues.find(option) != m_optionValues.end();
}

std::string CommandLineParser::value(const std::string &name) const
{
    auto option = findOption(name);
    return option == m_options.end() ? std::string() : value(*option);
}

std::string CommandLineParser::value(const CommandLineOption &option) const
{
    auto range = m_optionValues.equal_range(option);
    if (range.first == range.second)
        return option.defaultValue();
    // A multimap keeps equal keys in insertion order, so the last entry of the range is the value
    // given last on the command line, and it wins.
    return std::prev(range.second)->second;
}

std::vector<std::string> CommandLineParser::values(const std::string &name) const
{
    auto option = findOption(name);
    // An unknown name yields one empty string, not an empty list, so the result has at least one
    // element either way.
    return option == m_options.end() ? std::vector<std::string>{std::string()} : values(*option);
}

std::vector<std::string> CommandLineParser::values(const CommandLineOption &option) const
{
    auto range = m_optionValues.equal_range(option);
    if (range.first == range.second)
        return {option.defaultValue()};
    std::vector<std::string> result;
    for (auto it = range.first; it != range.second; ++it)
        result.push_back(it->second);
    return result;
}

std::vector<std::string> CommandLineParser::optionNames() const
{
    std::vector<std::string> names;
    // One name per stored occurrence, ordered by first name and not by position on the command
    // line.
    for (const auto &entry : m_optionValues)
        names.push_back(entry.first.displayName());
    return names;
}

std::string CommandLineParser::optionSynopsis(const CommandLineOption &option)
{
    std::string text;
    for (const std::string &name : option.names()) {
        if (!text.empty())
            text += ", ";
        text += (name.size() == 1 ? "-" : "--") + name;
    }
    if (!option.valueName().empty())
        text += " <" + option.valueName() + ">";
    return text;
}

std::string CommandLineParser::versionText() const
{
    std::string text = m_programName.empty()
                           ? m_applicationDescription
                           : boost::filesystem::path(m_programName).filename().string();
    text += " " + m_applicationVersion;
    if (!m_applicationNotice.empty())
        text += " " + m_applicationNotice;
    return text + "\n";
}

std::string CommandLineParser::helpText() const
{
    std::string text = versionText();
    text += "Usage: " + m_programName + " [options]\n";
    text += m_applicationDescription;
    text += "\nOptions:\n";
    // The widest synopsis sets the column: 13 characters in a width of 20 get 7 blanks, then the
    // tab. The maximum covers the same options as the loop below, so the subtraction there cannot
    // underflow.
    size_t width = 1;
    for (const CommandLineOption &option : m_options)
        width = std::max(width, optionSynopsis(option).size());
    for (const CommandLineOption &option : m_options) {
        const std::string synopsis = optionSynopsis(option);
        text += " " + synopsis;
        if (!option.description().empty())
            text += std::string(width - synopsis.size(), ' ') + "\t" + option.description();
        text += "\n";
    }
    if (!m_applicationEpilog.empty())
        text += "\n" + m_applicationEpilog + "\n";
    return text;
}

void CommandLineParser::showHelp(int exitCode) const
{
    std::cout << helpText();
    std::cout.flush();
    std::exit(exitCode);
}

void CommandLineParser::showVersion() const
{
    std::cout << versionText();
    std::cout.flush();
    std::exit(0);
}
