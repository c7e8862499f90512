/*
 * Writes test documents to numbered files in a temporary directory and passes their names to an
 * external parser through the shell. The two public checks differ in file extension and parser
 * command; checkAll does the shared work. The exit status alone decides: with status 0, text the
 * parser printed is dropped.
 */
#include "MarkupCheck.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>

TemporaryDirectory::TemporaryDirectory()
{
    // mkdtemp replaces the six X characters in place, so the string must be writable and holds the
    // real path only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "zorv-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory");
    m_path = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TemporaryDirectory::write(const std::string &name, const std::string &contents) const
{
    const std::string file = m_path + "/" + name;
    std::ofstream out(file, std::ios::binary);
    out << contents;
    return file;
}

std::string run_command(const std::string &command, int &status)
{
    std::string output;
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int result = pclose(pipe);
    // A shell ended by a signal has no exit code and reports -1, as a failed popen does.
    status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

namespace {

std::string checkAll(const std::vector<std::string> &documents, const std::string &extension,
                     const std::string &checker)
{
    TemporaryDirectory directory;
    std::string files;
    for (size_t i = 0; i < documents.size(); ++i)
        files += " " + directory.write("document" + std::to_string(i) + extension, documents[i]);
    int status = 0;
    // The timeout command exits with 124 when the 120 seconds run out, so a hanging parser yields
    // a non-empty result.
    const std::string output = run_command("timeout 120 " + checker + files, status);
    return status == 0 ? std::string() : "exit " + std::to_string(status) + ": " + output;
}

} // namespace

std::string json_problems(const std::vector<std::string> &documents)
{
    // sys.exit with a string prints it to standard error and exits with 1, so the first bad file
    // ends the run.
    return checkAll(documents, ".json",
                    "python3 -c 'import json, sys\n"
                    "for name in sys.argv[1:]:\n"
                    "    with open(name, encoding=\"utf-8\") as f:\n"
                    "        try: json.load(f)\n"
                    "        except Exception as e: sys.exit(name + \": \" + str(e))'");
}

std::string xml_problems(const std::vector<std::string> &documents)
{
    return checkAll(documents, ".xml", "xmllint --noout");
}
