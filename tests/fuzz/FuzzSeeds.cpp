// Writes the starting corpora of the runner's fuzz targets: small valid
// images, a client session with the emulated device and debug-server
// command lines. Usage: fuzz_seeds <directory>; one folder per target.

#include "InstructionSet.h"
#include "NetTestImage.h"
#include "Slip.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

void writeSeed(const fs::path &folder, const std::string &name, const Bytes &bytes)
{
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

void append(Bytes &to, const Bytes &more) { to.insert(to.end(), more.begin(), more.end()); }

Bytes frame(uint8_t ports, const Bytes &payload)
{
    Bytes packet{0x00, ports, 0xFF, 0xFF, 0xFF, 0xFF};
    append(packet, payload);
    Bytes out(slip_encoded_max(packet.size()));
    out.resize(slip_encode_to(packet.data(), packet.size(), true, out.data()));
    return out;
}

Bytes control(uint8_t command, uint16_t argument, const Bytes &data = {})
{
    Bytes payload{command, uint8_t(argument), uint8_t(argument >> 8)};
    append(payload, data);
    return frame(0x12, payload);
}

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
        const size_t n = image.size() - at < 48 ? image.size() - at : 48;
        append(session, control(34, uint16_t(at), Bytes(image.begin() + long(at), image.begin() + long(at + n))));
    }
    return session;
}

Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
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
        Bytes session = upload(images[i]);
        append(session, control(32, 1));
        append(session, control(33, 0));
        append(session, control(35, 1));
        append(session, control(35, 4));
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
    append(halSession, hal(2, 0x41400004));
    writeSeed(root / "emulator_frames", "hal", halSession);

    writeSeed(root / "debug_server_lines", "inspect", text("r\ns\nm\nS\nS\nr\n"));
    writeSeed(root / "debug_server_lines", "interrupts", text("C\nMhello\nS\nE1,1\nA0\nP\n\nR\nr\n"));
    writeSeed(root / "debug_server_lines", "escapes", text("Ma\rb\r\rc\r\nMx\ny\nX\n"));
    return 0;
}
