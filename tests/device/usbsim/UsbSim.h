#pragma once

// Simulated USB devices for tests. This library defines the hidapi and
// libusb-1.0 functions the device link calls; a test program links it in
// place of the real libraries (CMake: set the target property
// ZORV_SIMULATED_USB and link zorv_usbsim). Tests attach devices with
// usbsim::addDevice and answer reports and transfers through the handler
// hooks of usbsim::Device.
//
// Every call is serialised by one process-wide recursive lock, so a device
// may be driven from a worker thread; handlers run with that lock held and
// may call the device's own members.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace usbsim {

using Bytes = std::vector<uint8_t>;

struct Endpoint
{
    uint8_t address = 0;        // bit 7 set: IN
    uint8_t attributes = 2;     // transfer type in bits 1-0 (2 = bulk)
    uint16_t maxPacketSize = 64;
};

struct Interface
{
    uint8_t classCode = 0;
    uint8_t subClass = 0;
    uint8_t protocol = 0;
    std::vector<Endpoint> endpoints;
};

struct BulkTransfer
{
    uint8_t endpoint = 0;
    Bytes data; // OUT: the bytes sent
};

class Device
{
public:
    // What the device is. Set these before the code under test sees it.
    uint16_t vendorId = 0x0483;
    uint16_t productId = 0xA26A;
    std::wstring manufacturer = L"Velmora";
    std::wstring product = L"ZORV-SIM";
    std::wstring serial = L"SIM0001";
    int hidInterfaces = 1; // how many times hidapi lists the device
    uint8_t deviceClass = 0;
    uint8_t deviceSubClass = 0;
    uint8_t deviceProtocol = 0;
    std::vector<Interface> interfaces{Interface{3, 0, 0, {Endpoint{0x81, 3, 64}, Endpoint{0x01, 3, 64}}}};

    // The raw answer to the serial number string request; empty: the
    // serial number as a UTF-16LE string descriptor.
    Bytes serialDescriptor;
    bool failSerialDescriptor = false;
    bool failConfigDescriptor = false;
    bool failClaim = false;
    bool hidOpenable = true;
    bool usbOpenable = true;
    bool serialReadable = true; // hid_get_serial_number_string succeeds
    // Added to the byte counts hid_read and the report reads return, to
    // play a device (or driver) that reports more than it was asked for.
    int overReport = 0;
    // hid_write reports one byte fewer than asked.
    bool shortWrites = false;
    // After this many successful writes (reports and bulk OUT transfers) the
    // device is unplugged; negative: never.
    int unplugAfterWrites = -1;

    // Handlers. Output reports are recorded before the handler runs.
    std::function<void(Device &, const Bytes &report)> onOutputReport;
    // Fills buffer (report id in buffer[0]) and returns the byte count or -1.
    std::function<int(Device &, uint8_t *buffer, size_t length)> onFeatureRead;
    std::function<int(Device &, uint8_t *buffer, size_t length)> onInputRead;
    // A bulk OUT transfer (already recorded); returns a libusb result code.
    std::function<int(Device &, const BulkTransfer &)> onBulkOut;

    // State, for tests and handlers.
    void queueInput(const Bytes &report);
    void queueBulkIn(uint8_t endpoint, const Bytes &data);
    size_t pendingInput() const;
    void unplug();
    bool plugged() const;
    int openHandles() const;   // hidapi handles open now
    int claimedInterfaces() const;
    std::vector<Bytes> outputReports() const;
    std::vector<Bytes> featureReportsSent() const;
    std::vector<BulkTransfer> bulkOut() const;
    void clearRecords();

    // Used by the library; tests need not call these.
    bool takeInput(Bytes *report);
    bool takeBulkIn(uint8_t endpoint, Bytes *data);
    void recordOutput(const Bytes &report);
    void recordFeature(const Bytes &report);
    void recordBulk(const BulkTransfer &transfer);
    void countWrite();
    void setOpenHandles(int delta);
    void setClaimed(int delta);

private:
    bool m_plugged = true;
    int m_openHandles = 0;
    int m_claimed = 0;
    std::vector<Bytes> m_input;
    std::vector<std::pair<uint8_t, Bytes>> m_bulkIn;
    std::vector<Bytes> m_output;
    std::vector<Bytes> m_features;
    std::vector<BulkTransfer> m_bulkOut;
};

using DevicePtr = std::shared_ptr<Device>;

// Removes every device (handles still open fail from then on).
void reset();
// Attaches a device; it is listed after those attached before.
DevicePtr addDevice(const DevicePtr &device);
DevicePtr addDevice();
std::vector<DevicePtr> devices();

// A device of the Zorv link: each output report with id 1 carries
// [length][device packet]; the reply function's packet comes back as an
// input report [1][length][packet], zero-filled to 64 bytes. An empty reply
// sends nothing. Without a reply function the device echoes each packet
// with the addresses and ports swapped and the acknowledge bit set.
using PacketReply = std::function<Bytes(const Bytes &packet)>;
DevicePtr addZorvDevice(const std::wstring &serial, PacketReply reply = PacketReply());
Bytes echoReply(const Bytes &packet);

// How often the libraries were initialised and finalised.
int hidInitCount();
int usbInitCount();

} // namespace usbsim
