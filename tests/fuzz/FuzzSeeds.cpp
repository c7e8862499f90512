// Writes the starting corpora of the fuzz targets: small valid images, a
// client session with the emulated device, debug-server command lines,
// disassembly documents (with source locations when the compiler is built),
// firmware packages and bootloader status replies.
// Usage: fuzz_seeds <directory>; one folder per target.

#include "ImageStore.h"
#include "InstructionSet.h"
#include "Machine.h"
#include "NetTestImage.h"
#include "RunModes.h"
#include "Slip.h"

#ifdef ZORV_FUZZ_SEEDS_COMPILER
#include "ZorvBuild.h"
#include "ZorvDiagnostics.h"
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Creates the target's folder on first use and truncates an existing file, so a second run
// replaces seeds of the same name and leaves other files alone.
void writeSeed(const fs::path &folder, const std::string &name, const Bytes &bytes)
{
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

void append(Bytes &to, const Bytes &more) { to.insert(to.end(), more.begin(), more.end()); }

// A packet is six header bytes, of which only `ports` varies, followed by the payload; the whole
// packet is then SLIP encoded. Sessions are built by joining such frames back to back.
Bytes frame(uint8_t ports, const Bytes &payload)
{
    Bytes packet{0x00, ports, 0xFF, 0xFF, 0xFF, 0xFF};
    append(packet, payload);
    // Escaping makes the encoded form longer than the packet, so the buffer starts at the worst
    // case and is cut to the length the encoder returns.
    Bytes out(slip_encoded_max(packet.size()));
    out.resize(slip_encode_to(packet.data(), packet.size(), true, out.data()));
    return out;
}

// The 16-bit argument goes low byte first: control(34, 48) has the payload 22 30 00 in hex, with
// any data after it.
Bytes control(uint8_t command, uint16_t argument, const Bytes &data = {})
{
    Bytes payload{command, uint8_t(argument), uint8_t(argument >> 8)};
    append(payload, data);
    return frame(0x12, payload);
}

// Like control(), but with a 32-bit address, low byte first, and another port byte: 0x4100001C is
// sent as 1C 00 00 41.
Bytes hal(uint8_t operation, uint32_t address, const Bytes &data = {})
{
    Bytes payload{operation, uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16),
                  uint8_t(address >> 24)};
    append(payload, data);
    return frame(0x32, payload);
}

// The image written in 48-byte chunks, as the IDE uploads it.
Bytes upload(const Bytes &image)
{
    Bytes session = control(6, 3);
    for (size_t at = 0; at < image.size(); at += 48) {
        // The last chunk may be shorter: 100 bytes go out as 48, 48 and 4, at offsets 0, 48 and
        // 96. The offset must fit the 16-bit argument, or it would wrap.
        const size_t n = image.size() - at < 48 ? image.size() - at : 48;
        append(session, control(34, uint16_t(at), Bytes(image.begin() + long(at), image.begin() + long(at + n))));
    }
    return session;
}

// The bytes of the string alone, without a terminating zero.
Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Appends the low byte first, whatever the host's byte order: 0x400 becomes 00 04 00 00.
void le32(Bytes &to, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        to.push_back(uint8_t(value >> shift));
}

std::string base64(const std::string &in)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        // The cast to uint8_t keeps a char above 0x7F from being sign-extended over the other bits
        // of the group. "Vy-" gives 0x56792D, which splits into 21, 39, 36 and 45: "Vnkt".
        uint32_t group = uint32_t(uint8_t(in[i])) << 16;
        if (i + 1 < in.size())
            group |= uint32_t(uint8_t(in[i + 1])) << 8;
        if (i + 2 < in.size())
            group |= uint8_t(in[i + 2]);
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        // Bytes missing from the last group count as zero bits and their characters become '=':
        // one leftover byte ends in "==", two end in "=".
        out += i + 1 < in.size() ? alphabet[(group >> 6) & 63] : '=';
        out += i + 2 < in.size() ? alphabet[group & 63] : '=';
    }
    return out;
}

// A firmware package: magic, board id, name length, the Base64 name padded
// to four bytes, then the image.
Bytes firmwarePackage(uint32_t board, const std::string &name, const Bytes &image)
{
    Bytes package;
    le32(package, 0x424210F0);
    le32(package, board);
    const std::string encoded = name.empty() ? std::string() : base64(name);
    // The length counts the Base64 characters, not those of the name: eight characters are stored
    // as 12.
    le32(package, uint32_t(encoded.size()));
    append(package, text(encoded));
    while (package.size() % 4)
        package.push_back(0);
    append(package, image);
    return package;
}

// The JSON disassembly document of an image, as velmora-zdb -j -d writes it.
Bytes disassemblyDocument(const Bytes &image)
{
    // The image store is process-wide, so the previous image is cleared first. An image that
    // vm_load() rejects yields an empty result, which the callers take as "write no seed".
    image_clear();
    image_assign(image.data(), uint32_t(image.size()));
    if (vm_load() != 0)
        return {};
    std::ostringstream document;
    disassembler_run(document, 1, "0.0.0");
    return text(document.str());
}

#ifdef ZORV_FUZZ_SEEDS_COMPILER
// An example script built with source locations; empty when it does not build.
Bytes compiledImage(const fs::path &source, const fs::path &output)
{
    std::ostringstream messages;
    set_compiler_message_stream(&messages);
    zorv::BuildRequest request;
    request.mainFile = source.string();
    request.debug = true;
    request.output = output.string();
    const bool built = zorv::runBuild(request).ok();
    // The compiler holds a pointer to the local stream, so it is detached before either return.
    set_compiler_message_stream(nullptr);
    if (!built)
        return {};
    std::ifstream in(output, std::ios::binary);
    Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The image file is only a step towards the document; removing it leaves just the target
    // folders in the root.
    fs::remove(output);
    return image;
}
#endif

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    // Paired with imageNames by index. The loops below count to four, so a new image needs a name
    // and a higher bound in each of them.
    const Bytes images[] = {NetTestImage::hello("hello\n", 7), NetTestImage::counter(), NetTestImage::echo(),
                            NetTestImage::stuckInExti()};
    const char *imageNames[] = {"hello", "counter", "echo", "stuck_in_exti"};

    for (size_t i = 0; i < 4; ++i)
        writeSeed(root / "image_run", imageNames[i], images[i]);

    Bytes info;
    for (uint16_t argument = 0; argument < 8; ++argument)
        append(info, control(1, argument));
    append(info, control(2, 0));
    append(info, control(3, 0));
    append(info, control(4, 0, {0x92, 0x04, 0x34, 0x12, 0, 0, 0, 0}));
    append(info, control(7, 0));
    writeSeed(root / "emulator_frames", "device_info", info);

    for (size_t i = 0; i < 4; ++i) {
        // The upload comes first, so the commands after it arrive once the image has been sent.
        Bytes session = upload(images[i]);
        append(session, control(32, 1));
        append(session, control(33, 0));
        append(session, control(35, 1));
        append(session, control(35, 4));
        // The one frame here built without control() or hal(): its own port byte and bare text as
        // payload.
        append(session, frame(0x02, text("ping")));
        append(session, control(36, 0));
        append(session, control(36, 1));
        append(session, control(37, 0));
        append(session, control(38, 0));
        append(session, control(35, 2));
        writeSeed(root / "emulator_frames", std::string("run_") + imageNames[i], session);
    }

    Bytes halSession;
    append(halSession, hal(1, 0x00000001, {1, 0, 0, 0}));
    append(halSession, hal(0, 0x41000000));
    append(halSession, hal(2, 0x4100001C));
    append(halSession, hal(3, 0x41400004, text("rom bytes")));
    append(halSession, hal(4, 0x41200000, text("to the pc")));
    // Names the address that the operation 3 frame above sent data to, this time without data.
    append(halSession, hal(2, 0x41400004));
    writeSeed(root / "emulator_frames", "hal", halSession);

    writeSeed(root / "debug_server_lines", "inspect", text("r\ns\nm\nS\nS\nr\n"));
    writeSeed(root / "debug_server_lines", "interrupts", text("C\nMhello\nS\nE1,1\nA0\nP\n\nR\nr\n"));
    // Carriage returns occur alone, doubled and right before a line feed.
    writeSeed(root / "debug_server_lines", "escapes", text("Ma\rb\r\rc\r\nMx\ny\nX\n"));

    for (size_t i = 0; i < 4; ++i) {
        const Bytes document = disassemblyDocument(images[i]);
        if (!document.empty())
            writeSeed(root / "disassembly_listing", std::string(imageNames[i]) + ".json", document);
    }
#ifdef ZORV_FUZZ_SEEDS_COMPILER
    // The "_debug" suffix keeps the example "hello" from overwriting the listing of the built-in
    // image of that name.
    for (const char *example : {"factorial", "hello"}) {
        const fs::path source = fs::path(ZORV_SOURCE_DIR) / "examples" / (std::string(example) + ".zos");
        const Bytes image = compiledImage(source, root / (std::string(example) + ".zcs"));
        const Bytes document = image.empty() ? Bytes() : disassemblyDocument(image);
        if (!document.empty())
            writeSeed(root / "disassembly_listing", std::string(example) + "_debug.json", document);
    }
#endif

    writeSeed(root / "dfu_package", "named.dfu", firmwarePackage(0x1A2B3C4D, "Vy-Board", images[0]));
    // With no name the length field is 0 and the image starts right after the 12 header bytes.
    writeSeed(root / "dfu_package", "unnamed.dfu", firmwarePackage(7, "", images[1]));

    Bytes uartStatus{0x00, 0x02, 0x00};
    le32(uartStatus, 0x400);
    le32(uartStatus, 0x10000);
    le32(uartStatus, 0x1A2B3C4D);
    writeSeed(root / "dfu_status", "uart", uartStatus);
    // Two leading bytes where the UART reply has three, so the three words start one byte earlier
    // and the reply is 14 bytes long instead of 15.
    Bytes usbStatus{0x01, 0x03};
    le32(usbStatus, 0x800);
    le32(usbStatus, 0x08020000);
    le32(usbStatus, 0x1A2B3C4D);
    writeSeed(root / "dfu_status", "usb", usbStatus);
    return 0;
}
