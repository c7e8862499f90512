#pragma once

#include <string>
#include <vector>

// Checks documents with real parsers: Python's json module and xmllint.
// Each call parses all documents in one parser run and returns the parser's
// complaints (empty when every document is well-formed).
std::string json_problems(const std::vector<std::string> &documents);
std::string xml_problems(const std::vector<std::string> &documents);

// A fresh directory under the system's temporary directory, removed by the
// destructor.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory &) = delete;
    TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;

    const std::string &path() const { return m_path; }
    std::string write(const std::string &name, const std::string &contents) const;

private:
    std::string m_path;
};

// Runs a shell command (bounded by `timeout`), returning its standard output
// and standard error together, and its exit status.
std::string run_command(const std::string &command, int &status);
