// velmora-zdb's program entry: options, log set-up, input, load, one mode.

#include "CommandLineParser.h"
#include "ConsoleEvents.h"
#include "FaultReport.h"
#include "Hal.h"
#include "ImageStore.h"
#include "Log.h"
#include "Machine.h"
#include "RunModes.h"
#include "ServingModes.h"
#include "VmDumps.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t SmallestImage = 36; // 12-byte header and section head, 24-byte vector table
const std::vector<int> VersionNumbers = {0, 5, 0};
// The IDE connects to this port by default (Preferences::EmulatorPort in
// widgets/Preferences.h). The two are kept equal by hand: velmora-zdb is a
// separate program and shares no header with the IDE.
constexpr int DefaultPort = 5542;

// The process exit codes. readInput returns them as plain int, and zdb_main takes anything but 0
// as a failure, so ExitOk must stay 0.
enum ExitCode : int {
    ExitOk = 0,
    ExitCommandLine = 1,
    ExitUnreadable = 2,
    ExitTooShort = 3,
    ExitCannotWrite = 4,
    ExitLoadFailed = 5,
    ExitBadPort = 6,
    ExitCannotListen = 7,
};

// Declares the options that the rest of the program looks up by their long names; a name changed
// here must change in the isSet and value calls too.
void setUpParser(CommandLineParser &parser)
{
    parser.setApplicationDescription("Zorv Debugger (velmora).");
    parser.setApplicationVersion(VersionNumbers);
    parser.setApplicationNotice("(c) The Zorv developers.");
    parser.setApplicationEpilog(
        "Home page: the Zorv project's web site.\n"
        "This program uses the Boost libraries, distributed under the Boost Software License 1.0.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(CommandLineOption({"d", "disassembler"}, "Run in disassembler mode."));
    parser.addOption(CommandLineOption({"j", "json"}, "Format disassembler output as a JSON document"));
    parser.addOption(CommandLineOption({"x", "xml"}, "Format disassembler output as a XML document"));
    parser.addOption(CommandLineOption({"o", "output"}, "Print program output to <file> instead of stderr", "file"));
    parser.addOption(CommandLineOption({"g", "server"}, "Run in gdbserver mode"));
    parser.addOption(CommandLineOption({"e", "emulator"}, "Run in emulator mode"));
    // The help text and the option's default both come from DefaultPort, so they cannot drift
    // apart. The default is text because parsePort reads it like a typed value.
    const std::string defaultPort = std::to_string(DefaultPort);
    parser.addOption(CommandLineOption({"p", "port"}, "Server/emulator port (default: " + defaultPort + ")", "port", defaultPort));
    parser.addOption(CommandLineOption({"l", "level"}, "Log verbosity level (error*/warn/info)", "level", "error"));
    parser.addOption(CommandLineOption({"no-core"}, "Do not log core-specific messages"));
    parser.addOption(CommandLineOption({"log-hal"}, "Log hal specific messages"));
    parser.addOption(CommandLineOption({"log-emu"}, "Log emulator specific messages"));
    parser.addOption(CommandLineOption({"log-net"}, "Log network specific messages"));
    parser.addOption(CommandLineOption({"verbose"}, "Verbose output."));
}

// Builds the log mask from one verbosity level and a set of sources. A level other than "warn" or
// "info" counts as error. With --level warn --log-net the result is LOG_WARNING, LOG_SYS, LOG_NET
// and LOG_CORE.
uint32_t logMaskFrom(const CommandLineParser &parser)
{
    uint32_t level = LOG_ERROR;
    if (parser.isSet("level")) {
        const std::string text = parser.value("level");
        if (text == "warn")
            level = LOG_WARNING;
        else if (text == "info")
            level = LOG_NOTE;
    }
    uint32_t mask = level | LOG_SYS;
    if (parser.isSet("log-hal"))
        mask |= LOG_HAL;
    if (parser.isSet("log-emu"))
        mask |= LOG_EMU;
    if (parser.isSet("log-net"))
        mask |= LOG_NET;
    // Core messages work the other way round from the other sources: they are on unless switched
    // off.
    if (!parser.isSet("no-core"))
        mask |= LOG_CORE;
    return mask;
}

// Reads all of standard input as raw bytes.
void loadStandardInput()
{
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count > 0) {
            // A pipe or terminal may deliver less than a full buffer, so a short read is not taken
            // as the end.
            bytes.insert(bytes.end(), buffer, buffer + count);
        } else if (count < 0 && errno == EINTR) {
            // A signal interrupted the read before data came; stopping here would cut the image
            // short.
            continue;
        } else {
            // End of input and other read errors both end the loop with the bytes gathered so far;
            // readInput then checks their number.
            break;
        }
    }
    image_assign(bytes.data(), uint32_t(bytes.size()));
}

// Reads the input image; 0 or the exit code of the failure.
int readInput(const CommandLineParser &parser, bool verbose)
{
    const std::vector<std::string> positional = parser.positionalArguments();
    // Only the first positional argument is used; none at all means standard input, as "-" does.
    const std::string path = positional.empty() ? std::string("-") : positional.front();
    if (path != "-") {
        struct stat info {};
        std::ifstream file;
        // Directories are ruled out first because on some platforms opening one as a file stream
        // succeeds and only the reads fail.
        if (::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
            file.open(path, std::ios::in | std::ios::binary);
        if (!file.is_open()) {
            std::cerr << "Input file " << path << " is not readable" << std::endl;
            return ExitUnreadable;
        }
        // The position at the end gives the size; going back to the start lets image_load read the
        // file from its first byte.
        file.seekg(0, std::ios::end);
        const std::streamoff size = file.tellg();
        file.seekg(0, std::ios::beg);
        if (verbose)
            std::cerr << "Input file size " << size << " bytes" << std::endl;
        // The comparison is signed, so the -1 that tellg gives for a stream that cannot seek also
        // ends here as too short.
        if (size < std::streamoff(SmallestImage)) {
            std::cerr << "File is invalid - at least " << SmallestImage << " bytes expected" << std::endl;
            return ExitTooShort;
        }
        image_load(file);
        return ExitOk;
    }
    // Holds only without a positional argument: with an explicit "-" the emulator reads its image
    // from standard input. The store stays empty here, and zdb_main skips vm_load for that reason.
    if (parser.isSet("emulator") && positional.empty())
        return ExitOk; // the image arrives later over the emulator link
    if (verbose)
        std::cerr << "Reading from stdin";
    loadStandardInput();
    if (image_size() < SmallestImage) {
        std::cerr << "Input is invalid - at least " << SmallestImage << " bytes expected" << std::endl;
        return ExitTooShort;
    }
    return ExitOk;
}

// strtol with base 0 into the int range; false for no digits or out of range.
bool parsePort(const std::string &text, long &port)
{
    // strtol sets errno on failure but does not clear it, so an older ERANGE would make a good
    // port look out of range.
    errno = 0;
    char *end = nullptr;
    // Base 0 takes the prefix into account: "5542" and "0x15A6" give the same port, while "012" is
    // octal and gives 10.
    port = std::strtol(text.c_str(), &end, 0);
    return end != text.c_str() && errno != ERANGE && port >= INT_MIN && port <= INT_MAX;
}

void initDeviceConfig()
{
    std::srand(unsigned(std::time(nullptr)));
    DeviceConfig &config = device_config();
    // Keeps the top bit of Header and sets the other fifteen to 0x492; 0xFFFF would become 0x8492.
    config.Header = uint16_t((config.Header & 0x8000) | 0x492);
    config.ASMBin = 0;
    const uint16_t address = uint16_t(std::rand() & 0xFFFF);
    // 0xFFFF is never used as the address; drawing it gives 0, so the range is 0 to 0xFFFE.
    config.Address = address == 0xFFFF ? 0 : address;
    config.ASMBin = image_size();
}

} // namespace

// Runs the stages in a fixed order: hooks, options, input, output, load, device configuration,
// then one mode. Once the log may point at outputFile, the ways out that follow reset it before
// that local stream is destroyed.
int zdb_main(int argc, char **argv)
{
    // Comes before vm_load and the run modes, since without the hook table a built-in or
    // peripheral access is a machine fault.
    zorv_hal_attach();
    CommandLineParser parser;
    setUpParser(parser);
    if (!parser.process(argc, argv)) {
        std::cerr << parser.errorText() << std::endl;
        return ExitCommandLine;
    }
    const bool verbose = parser.isSet("verbose");
    log_set_mask(logMaskFrom(parser));

    if (const int failure = readInput(parser, verbose))
        return failure;

    const bool disassembler = parser.isSet("disassembler");
    const std::string outputName = parser.value("output");
    std::ofstream outputFile;
    if (outputName == "-") {
        // In disassembler mode the log keeps its own stream, so that messages do not land in the
        // middle of the document.
        if (!disassembler)
            log_set_stream(&std::cout);
    } else if (!outputName.empty()) {
        outputFile.open(outputName, std::ios::out | std::ios::binary | std::ios::trunc);
        if (!outputFile.is_open()) {
            std::cerr << "Cannot write to " << outputName << std::endl;
            return ExitCannotWrite;
        }
        if (!disassembler)
            log_set_stream(&outputFile);
    }
    // Both "-" and a missing output option lead to standard output here; they differ only in where
    // the log goes.
    std::ostream &programOutput = outputFile.is_open() ? static_cast<std::ostream &>(outputFile) : std::cout;

    if (image_size() != 0) {
        const int code = vm_load();
        if (code != 0) {
            std::cerr << "Initialization failed with code " << code << std::endl;
            // outputFile is destroyed on return, and the log must not keep a pointer to it.
            log_set_stream(nullptr);
            return ExitLoadFailed;
        }
    }
    // Needs the image in the store, because the image size goes into the configuration.
    initDeviceConfig();

    int exitCode = ExitOk;
    if (disassembler) {
        // The disassembler option wins over the emulator and server options. Given together with
        // the emulator option and no input file, it arrives here with an empty store.
        if (image_size() == 0) {
            std::cerr << "No data\n";
            exitCode = ExitLoadFailed;
        } else if (parser.isSet("json") && parser.isSet("xml")) {
            std::cerr << "JSON and XML options are mutually exclusive" << std::endl;
            exitCode = ExitCommandLine;
        } else {
            const int kind = parser.isSet("json") ? 1 : parser.isSet("xml") ? 2 : 0;
            disassembler_run(programOutput, kind, parser.applicationVersion());
            programOutput.flush();
        }
    } else if (parser.isSet("emulator") || parser.isSet("server")) {
        long port = 0;
        const std::string portText = parser.value("port");
        if (!parsePort(portText, port)) {
            std::cerr << "invalid port " << portText << " - is not an integer\n";
            exitCode = ExitBadPort;
        } else {
            console_subscribe(CONSOLE_ALL_EVENTS);
            // With both options set, the server runs and the emulator does not.
            const bool server = parser.isSet("server");
            if (server)
                debug_server_run(uint16_t(port));
            else
                emulator_run(uint16_t(port));
            run_summary(verbose);
            // A failure to listen shows only after the mode has returned, so the summary has been
            // printed by then.
            if (serving_listen_failed())
                exitCode = ExitCannotListen;
        }
    } else {
        console_run(verbose, programOutput);
        run_summary(verbose);
    }
    programOutput.flush();
    log_set_stream(nullptr); // the file closes with this scope
    return exitCode;
}

// Writes to standard error, which keeps the summary apart from the program output. After a
// segmentation fault the result is reported as null and vm_result is not asked.
void run_summary(bool verbose)
{
    if (verbose) {
        std::cerr << "EOF / HLT\n";
        run_summary_dumps(std::cerr);
    }
    if (vm_flags() & VM_SEGV)
        std::cerr << "Return value: null [crashed]\n";
    else
        std::cerr << "Return value: " << vm_result() << "\n";
    std::cerr.flush();
}
