/*
 * Holds the registered options and the result of one parse. Set the texts and add the options
 * first, then call process(), then read the result through isSet(), value() and values(). These
 * take a name or an option object; the name form looks the option up and forwards to the other.
 * Each process() call discards the arguments and values of the one before.
 */
#pragma once

#include "CommandLineOption.h"

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The small command-line parser of velmora-zdb: short options after one
// dash (clustered, value attached or in the next argument), long options
// after two dashes (value only after '='). Help and version end the process.
class CommandLineParser
{
public:
    CommandLineParser() = default;

    void setApplicationDescription(const std::string &text) { m_applicationDescription = text; }
    void setApplicationVersion(const std::vector<int> &numbers);
    void setApplicationNotice(const std::string &text) { m_applicationNotice = text; }
    void setApplicationEpilog(const std::string &text) { m_applicationEpilog = text; }
    const std::string &applicationVersion() const { return m_applicationVersion; }

    // False if the option has no names or shares one with a registered option.
    bool addOption(const CommandLineOption &option);
    CommandLineOption addVersionOption();
    CommandLineOption addHelpOption();
    bool addPositionalArgument(const std::string &name, const std::string &description);

    // Arguments are UTF-8 already on this platform.
    bool process(int argc, const char *const *argv);
    // Holds the reason after process() has returned false.
    std::string errorText() const { return m_errorText; }

    bool isSet(const std::string &name) const;
    bool isSet(const CommandLineOption &option) const;
    // The last value given, else the option's default; empty for an unknown name.
    std::string value(const std::string &name) const;
    std::string value(const CommandLineOption &option) const;
    std::vector<std::string> values(const std::string &name) const;
    std::vector<std::string> values(const CommandLineOption &option) const;
    std::vector<std::string> positionalArguments() const { return m_positional; }
    std::vector<std::string> optionNames() const;

    std::string versionText() const;
    std::string helpText() const;
    [[noreturn]] void showHelp(int exitCode) const;
    [[noreturn]] void showVersion() const;

private:
    using OptionList = std::deque<CommandLineOption>;

    OptionList::const_iterator findOption(const std::string &name) const;
    bool parseShortOptions(const std::string &cluster, size_t &position);
    static std::string optionSynopsis(const CommandLineOption &option);
    static CommandLineOption makeVersionOption();

    std::string m_applicationDescription;
    std::string m_applicationVersion;
    std::string m_applicationNotice;
    std::string m_applicationEpilog;
    // In the order the help lists them; version and help are inserted at the front.
    OptionList m_options;
    std::vector<std::pair<std::string, std::string>> m_positionalDescriptions;
    std::string m_programName;
    std::vector<std::string> m_arguments;
    // Ordered by the option's first name, with one entry per occurrence, so a repeated option
    // keeps all its values.
    std::multimap<CommandLineOption, std::string> m_optionValues;
    std::vector<std::string> m_positional;
    std::string m_errorText;
};
