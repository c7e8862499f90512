/*
 * Plays the device end of the IDE's packet protocol over TCP. Received bytes go through emu_feed
 * into the SLIP decoder, which hands complete frames to emu_handle_frame. That checks the frame,
 * starts the single g_reply and picks device control, HAL access or a script message by port; the
 * first two append their answer before it is sent. emulator_serve alternates between receiving and
 * slices of machine steps, and the control requests steer it through the machine's flags and the
 * image store. Script output leaves through emu_send_text.
 */
#include "EmulatorProtocol.h"

#include "ConsoleEvents.h"
#include "FaultReport.h"
#include "Hal.h"
#include "ImageStore.h"
#include "Machine.h"
#include "NetLog.h"
#include "RunModes.h"
#include "RunSlice.h"
#include "Slip.h"
#include "TcpServer.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr size_t PACKET_BYTES = 64;
constexpr size_t HEADER_BYTES = 6;
constexpr size_t PAYLOAD_BYTES = PACKET_BYTES - HEADER_BYTES;   // 58
// A reply repeats the start of the request, 3 bytes for control and 5 for HAL, so 58 - 3 = 55 and
// 58 - 5 = 53 bytes are left for data.
constexpr size_t CONTROL_DATA_BYTES = PAYLOAD_BYTES - 3;        // 55
constexpr size_t HAL_DATA_BYTES = PAYLOAD_BYTES - 5;            // 53

// Or-ed with the source port: a control reply gets 0x20 | 1 = 0x21.
constexpr uint8_t PORTS_TO_HOST = 0x20; // to ZorvIDE's port 2; the low nibble is the source port
constexpr uint8_t PORTS_TEXT = 0x20;   // to port 2 from the script's port 0

const char FIRMWARE_TEXT[] = "ZOD-UDI (Dec 16 2020) 0.1o";
const char AUX_PIN_TEXT[] = "PA0/IO1;PA1/IO2;PA2/IO3;PA3/IO4;PA4/IO5";
constexpr uint32_t CONFIG_SIZE = 8;
constexpr uint32_t CONFIG_MAXIMUM = 0x20000;
constexpr uint32_t CAPABILITIES = 0x704;
constexpr uint8_t BATTERY_PERCENT = 100;

// Reply under construction: the packet buffer and the frame it becomes.
struct Reply {
    // One packet is built at a time: begin() resets length and writes the header, the append
    // methods add to it, and send() encodes the result.
    uint8_t packet[PACKET_BYTES];
    size_t length = 0;
    uint8_t frame[slip_encoded_max(PACKET_BYTES)];

    // The address goes in twice, low byte first: 0x1234 becomes 34 12 34 12.
    void begin(uint8_t ports, uint16_t address)
    {
        packet[0] = 0;
        packet[1] = ports;
        packet[2] = uint8_t(address);
        packet[3] = uint8_t(address >> 8);
        packet[4] = uint8_t(address);
        packet[5] = uint8_t(address >> 8);
        length = HEADER_BYTES;
    }
    // Appends what still fits; a reply is never built past its buffer.
    void bytes(const void *data, size_t n)
    {
        // length never exceeds PACKET_BYTES, so the subtraction cannot wrap. A word that fits only
        // in part is cut in the middle.
        if (n > PACKET_BYTES - length)
            n = PACKET_BYTES - length;
        std::memcpy(packet + length, data, n);
        length += n;
    }
    void u8(uint8_t v) { bytes(&v, 1); }
    void u16(uint16_t v)
    {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        bytes(b, 2);
    }
    void u32(uint32_t v)
    {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        bytes(b, 4);
    }
    void send()
    {
        // The encoded frame can be longer than the packet, so it has a buffer of its own sized by
        // slip_encoded_max.
        const size_t n = slip_encode_to(packet, length, true, frame);
        tcp_server_send(frame, n);
    }
};

Reply g_reply;

uint16_t readU16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t readU32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t randomAddress()
{
    const uint16_t address = uint16_t(std::rand());
    // 0xFFFF is never handed out; 0 takes its place.
    return address == 0xFFFF ? 0 : address;
}

void controlInformation(uint16_t argument)
{
    DeviceConfig &config = device_config();
    switch (argument) {
    case 0: g_reply.u16(config.Address); break;
    case 1: g_reply.u32(CONFIG_SIZE); break;
    case 2: g_reply.u32(CONFIG_MAXIMUM); break;
    case 3: g_reply.u32(CAPABILITIES); break;
    // The size less one leaves out the terminating zero.
    case 4: g_reply.bytes(FIRMWARE_TEXT, sizeof FIRMWARE_TEXT - 1); break;
    // The header fills the low half under a fixed high half: 0x0492 gives 0x50492.
    case 5: g_reply.u32(0x50000u | config.Header); break;
    case 6: {
        // The 13 bytes after the three letters are zero and are sent too.
        uint8_t id[16] = {'E', 'M', 'U'};
        g_reply.bytes(id, sizeof id);
        break;
    }
    case 7: g_reply.u8(BATTERY_PERCENT); break;
    default: break;
    }
}

// Arguments 0 and 1 reload the image and leave the machine halted or running, 2 halts, 3 continues
// and 4 takes one step. Halting and continuing only change a flag, which the serving loop tests
// before its next slice.
void machineControl(uint16_t argument)
{
    switch (argument) {
    case 0:
        // Timers of the previous run must not carry over into the freshly loaded program.
        asm_clear_timers();
        // An empty store has nothing to load: the IDE halts a fresh
        // emulator before its first upload, and loading nothing would
        // report a segmentation fault the user never caused.
        if (image_size() == 0) {
            zorv_vm.flags |= VM_HALT;
            break;
        }
        // An earlier fault is over once the image loads afresh: left set, it
        // kept the machine from ever running again after "continue" (35/3).
        if (vm_load() == 0)
            zorv_vm.flags = (zorv_vm.flags & ~uint32_t(VM_SEGV | 0xFF)) | VM_HALT;
        else
            zorv_vm.flags |= VM_SEGV | VM_HALT;
        break;
    case 1:
        asm_clear_timers();
        // Drops VM_HALT along with everything else, so after a good load the serving loop starts
        // running slices, unlike after argument 0.
        zorv_vm.flags = 0;
        if (vm_load() != 0)
            zorv_vm.flags |= VM_SEGV | VM_HALT;
        break;
    case 2: zorv_vm.flags |= VM_HALT; break;
    case 3: zorv_vm.flags &= ~uint32_t(VM_HALT); break;
    // Works on a halted machine as well, since the step is taken here and not by the serving loop.
    case 4: vm_step_unless_sleeping(); break;
    default: break;
    }
}

// The caller makes sure of at least 3 bytes; with fewer, length - 3 would wrap to a huge size.
void handleControl(const uint8_t *payload, size_t length)
{
    const uint8_t command = payload[0];
    const uint16_t argument = readU16(payload + 1);
    const uint8_t *data = payload + 3;
    const size_t dataLength = length - 3;
    log_printf(LOG_EMU_NOTE, "request %02x:%04x", command, argument);
    // The command and argument come first in every control reply, so a request that is unknown or
    // out of range is answered with just these 3 bytes.
    g_reply.bytes(payload, 3);

    DeviceConfig &config = device_config();
    switch (command) {
    case 1: controlInformation(argument); break;
    case 2:
        // The argument is an offset into the text: 8 skips "PA0/IO1;" and starts at "PA1/IO2". An
        // offset at or past the end adds nothing.
        if (argument < sizeof AUX_PIN_TEXT - 1)
            g_reply.bytes(AUX_PIN_TEXT + argument, sizeof AUX_PIN_TEXT - 1 - argument);
        break;
    case 3:
        g_reply.u16(config.Header);
        g_reply.u16(config.Address);
        g_reply.u32(config.ASMBin);
        break;
    case 4:
        // The three fields take 2 + 2 + 4 = 8 bytes; any other length changes nothing.
        if (argument == 0 && dataLength == 8) {
            config.Header = readU16(data);
            config.Address = readU16(data + 2);
            config.ASMBin = readU32(data + 4);
        }
        break;
    case 5: g_reply.u32(0); break;
    case 6:
        if (argument == 0) {
            // The reply still carries the old address, because its header was written before this
            // change.
            config.Address = randomAddress();
            image_clear();
        } else if (argument == 3) {
            // Keeps only the top bit of the old header: 0x8123 becomes 0x8492.
            config.Header = uint16_t((config.Header & 0x8000) | 0x492);
            config.ASMBin = 0;
            image_clear();
        }
        break;
    case 7:
        if (argument <= 1)
            g_reply.u32(uint32_t(std::time(nullptr)));
        break;
    case 32:
        if (argument == 0)
            g_reply.u32(zorv_vm.flags);
        else if (argument == 1)
            g_reply.u32(image_size());
        break;
    case 33:
        // The argument is a byte offset, so a client reads the image in pieces: of 100 bytes,
        // offset 0 gives 55 and offset 55 the other 45. From offset 100 on, the reply holds no
        // data.
        if (argument < image_size()) {
            size_t n = image_size() - argument;
            if (n > CONTROL_DATA_BYTES)
                n = CONTROL_DATA_BYTES;
            g_reply.bytes(image_data() + argument, n);
        }
        break;
    case 34:
        image_write(argument, data, uint32_t(dataLength));
        g_reply.u32(0);
        break;
    case 35: machineControl(argument); break;
    case 36:
        if (argument == 0) {
            g_reply.u32(zorv_vm.flags);
            g_reply.u32(VM_STACK_WORDS);
            g_reply.u32(VM_RAM_BYTES);
            g_reply.u32(VM_REGISTERS);
        } else if (argument == 1) {
            for (uint32_t v : zorv_vm.vectors)
                g_reply.u32(v);
        } else if (argument == 2) {
            g_reply.u32(zorv_vm.isr);
        }
        break;
    case 37:
        for (uint32_t r : zorv_vm.regs)
            g_reply.u32(r);
        break;
    case 38:
        // Read in pieces like the image, with an offset from the start of the window rather than a
        // machine address.
        if (argument < VM_WINDOW_BYTES) {
            size_t n = VM_WINDOW_BYTES - argument;
            if (n > CONTROL_DATA_BYTES)
                n = CONTROL_DATA_BYTES;
            g_reply.bytes(zorv_vm.window + argument, n);
        }
        break;
    default: break;
    }
}

// Needs at least 5 bytes, the operation and a 32-bit address, which the caller has checked. Both
// are repeated at the start of the reply.
void handleHal(const uint8_t *payload, size_t length)
{
    const uint8_t operation = payload[0];
    const uint32_t address = readU32(payload + 1);
    const uint8_t *data = payload + 5;
    const uint32_t dataLength = uint32_t(length - 5);
    g_reply.bytes(payload, 5);

    switch (operation) {
    case 0: g_reply.u32(zorv_hal_periph_get(address, nullptr)); break;
    case 1:
        // A set takes exactly one word; with any other length nothing is set and the reply has no
        // result.
        if (dataLength == 4)
            g_reply.u32(zorv_hal_periph_set(address, readU32(data), nullptr));
        break;
    case 2: {
        uint8_t buffer[HAL_DATA_BYTES + 1] = {};
        uint32_t n = periph_read(address, buffer, HAL_DATA_BYTES, nullptr);
        // The count comes from the peripheral, so it is capped before it is used as a length into
        // buffer.
        if (n > HAL_DATA_BYTES)
            n = HAL_DATA_BYTES;
        g_reply.bytes(buffer, n);
        break;
    }
    // Answers with the result of the write, while operation 4 sends back the bytes that were
    // written.
    case 3: g_reply.u32(periph_write(address, data, dataLength, nullptr)); break;
    case 4: {
        // The echo of a long write is cut to what the reply can carry.
        uint32_t written = periph_write(address, data, dataLength, nullptr);
        if (written > dataLength)
            written = dataLength;
        if (written > HAL_DATA_BYTES)
            written = HAL_DATA_BYTES;
        g_reply.bytes(data, written);
        break;
    }
    default: break;
    }
}

// Passes the payload to the script as a message and raises its interrupt. There is no reply, so a
// dropped message shows only in the log.
void handleScriptMessage(const uint8_t *payload, size_t length)
{
    // Checked before anything is stored, so a refused message leaves the one stored earlier
    // untouched.
    if (zorv_vm.isr > ISR_TIMER) {
        log_printf(LOG_EMU_WARNING, "cannot interrupt - message lost");
        return;
    }
    if (length > HAL_MSG_BYTES) {
        log_printf(LOG_EMU_WARNING, "message too long - drop");
        return;
    }
    const uint16_t address = device_config().Address;
    // The payload has no terminating zero, so the precision limits what is printed.
    log_printf(LOG_EMU_NOTE, "sending to the zorv script: from 0x%04x %.*s", address, int(length),
               reinterpret_cast<const char *>(payload));
    // The message must be in the store before the interrupt is raised. The device's own address is
    // given as the sender's.
    hal_msg_store(address, 2, payload, uint32_t(length));
    vm_irq_msg();
}

void frameHandler(const uint8_t *frame, size_t length) { emu_handle_frame(frame, length); }

} // namespace

int emu_feed(const uint8_t *bytes, int count)
{
    if (count <= 0)
        return 0;
    // The decoder keeps an unfinished frame between calls, so all bytes count as used even when a
    // frame is split over several receives.
    slip_decode(slip_decoder, bytes, size_t(count), frameHandler);
    return count;
}

void emu_handle_frame(const uint8_t *frame, size_t n)
{
    // The last byte is the checksum, so a single byte carries no data.
    if (n <= 1) {
        log_printf(LOG_EMU_WARNING, "invalid slip message - no data");
        return;
    }
    log_printf(LOG_EMU_NOTE, "emu message %u", unsigned(n));
    // The checksum covers everything before its own byte, and the header is not looked at until it
    // matches.
    if (slip_checksum(frame, n - 1) != frame[n - 1]) {
        log_printf(LOG_EMU_WARNING, "corrupted slip message - invalid crc");
        return;
    }
    const size_t packetLength = n - 1;
    if (packetLength <= HEADER_BYTES) {
        log_printf(LOG_EMU_WARNING, "invalid slip message - too short");
        return;
    }
    const uint8_t *payload = frame + HEADER_BYTES;
    const size_t payloadLength = packetLength - HEADER_BYTES;
    // The high nibble is the port the packet is meant for: 0x12 goes to port 1.
    const unsigned port = frame[1] >> 4;

    // The reply comes from the port the request went to (control 1, HAL 3),
    // which is how the IDE tells the two kinds of reply apart, and carries
    // the address the device had when the request came.
    g_reply.begin(uint8_t(PORTS_TO_HOST | port), device_config().Address);
    switch (port) {
    case 1:
        if (payloadLength < 3) {
            log_printf(LOG_EMU_WARNING, "invalid MC packet - not enough data");
            return;
        }
        handleControl(payload, payloadLength);
        break;
    case 0:
        // Returns without send(), so the reply begun above is dropped.
        handleScriptMessage(payload, payloadLength);
        return;
    case 3:
        if (payloadLength < 5) {
            log_printf(LOG_EMU_WARNING, "invalid HAL packet - not enough data");
            return;
        }
        handleHal(payload, payloadLength);
        break;
    default:
        log_printf(LOG_EMU_WARNING, "drop message for port %u", port);
        return;
    }
    g_reply.send();
}

void emu_send_text(const uint8_t *text, uint32_t length)
{
    // Its own buffers: the text may come while a reply is being built.
    static uint8_t packet[PACKET_BYTES];
    static uint8_t frame[slip_encoded_max(PACKET_BYTES)];
    // Text beyond 58 bytes is cut, not spread over further packets.
    if (length > PAYLOAD_BYTES)
        length = PAYLOAD_BYTES;
    const uint16_t address = device_config().Address;
    packet[0] = 0;
    packet[1] = PORTS_TEXT;
    packet[2] = packet[4] = uint8_t(address);
    packet[3] = packet[5] = uint8_t(address >> 8);
    std::memcpy(packet + HEADER_BYTES, text, length);
    tcp_server_send(frame, slip_encode_to(packet, HEADER_BYTES + length, true, frame));
}

bool emulator_serve(int port)
{
    run_mode_set(RUN_MODE_EMULATOR);
    script_output_set_sink(emu_send_text);
    // Done before the first receive, so decoding starts from a clean state.
    slip_reset(slip_decoder);
    if (!tcp_server_start(port)) {
        zorv_vm.flags |= VM_SEGV;
        return false;
    }
    for (;;) {
        if (const uint32_t events = console_take()) {
            log_printf(LOG_EMU_WARNING, "signal(s) %x received - abort", events);
            break;
        }
        if (!tcp_server_has_client()) {
            // Without a client the machine is halted, so a new one finds it stopped and has to
            // continue or reload it.
            zorv_vm.flags |= VM_HALT;
            if (!tcp_server_accept()) {
                zorv_vm.flags |= VM_SEGV;
                break;
            }
            // Accept may return without a client; the next round looks at console events before
            // trying again.
            if (!tcp_server_has_client())
                continue;
            // Nothing of an earlier client's half frame carries over.
            slip_reset(slip_decoder);
        }
        // Nothing can run in these states, so requests are only received and answered. An upload,
        // a reload or a continue changes the outcome of this test for the next round; a halt or a
        // fault does not end the loop.
        if (image_size() == 0 || (zorv_vm.flags & (VM_HALT | VM_SEGV))) {
            tcp_server_receive(emu_feed, true);
            continue;
        }
        // Running: poll, then a bounded slice of steps; a machine asleep in
        // `delay` waits for input a little instead of spinning.
        if (tcp_server_receive_wait(emu_feed, run_slice_wait_ms()))
            run_slice();
    }
    return true;
}
