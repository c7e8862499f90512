/*
 * Implements the hidapi and libusb-1.0 entry points over an in-memory list of devices, so the code
 * under test talks to Device objects instead of hardware. The listing and open calls turn registry
 * entries into handles that share ownership of a Device. Reads take what a test or handler has
 * queued; writes are recorded first and then passed to the device's handler, which may queue the
 * answer for the next read. Both libraries work on the same Device, so an unplug shows in either
 * one. One recursive lock guards the registry, the counters and the device state.
 */
#include "UsbSim.h"

#include <hidapi.h>
#include <libusb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>

namespace usbsim {
namespace {

// The lock is recursive because an entry point holds it while calling Device members and handlers
// that take it again; with a plain mutex hid_write would deadlock in plugged(). As a
// function-local static it is built on first use.
std::recursive_mutex &simLock()
{
    static std::recursive_mutex lock;
    return lock;
}

using Guard = std::lock_guard<std::recursive_mutex>;

// Order matters here: hid_enumerate builds its paths from a device's position, and hid_open takes
// the first match. Callers hold simLock while they use the reference.
std::vector<DevicePtr> &registry()
{
    static std::vector<DevicePtr> list;
    return list;
}

int s_hidInits = 0;
int s_usbInits = 0;

constexpr uint8_t ManufacturerIndex = 1;
constexpr uint8_t ProductIndex = 2;
constexpr uint8_t SerialIndex = 3;

// Builds total length, type, then two bytes per character, low byte first: "AB" becomes 6, 3,
// 0x41, 0, 0x42, 0. The loop stops at 254 bytes, which is 126 characters, because the length has
// to fit in the single byte 0 and the text must end on a whole character.
Bytes stringDescriptor(const std::wstring &text)
{
    Bytes descriptor{0, LIBUSB_DT_STRING};
    for (wchar_t c : text) {
        descriptor.push_back(uint8_t(c & 0xFF));
        descriptor.push_back(uint8_t((c >> 8) & 0xFF));
        if (descriptor.size() >= 254)
            break;
    }
    // Filled in last, when the size is known; the 0 put in at the start only holds the place.
    descriptor[0] = uint8_t(descriptor.size());
    return descriptor;
}

// Allocated with calloc because hid_free_enumeration releases it with free. The extra zeroed
// element is the terminator, so an empty text gives an empty string and not a null pointer.
wchar_t *copyWide(const std::wstring &text)
{
    auto *copy = static_cast<wchar_t *>(std::calloc(text.size() + 1, sizeof(wchar_t)));
    std::wmemcpy(copy, text.c_str(), text.size());
    return copy;
}

} // namespace

// Device -----------------------------------------------------------------------

void Device::queueInput(const Bytes &report)
{
    Guard guard(simLock());
    m_input.push_back(report);
}

void Device::queueBulkIn(uint8_t endpoint, const Bytes &data)
{
    Guard guard(simLock());
    m_bulkIn.emplace_back(endpoint, data);
}

size_t Device::pendingInput() const
{
    Guard guard(simLock());
    return m_input.size();
}

void Device::unplug()
{
    Guard guard(simLock());
    m_plugged = false;
}

bool Device::plugged() const
{
    Guard guard(simLock());
    return m_plugged;
}

int Device::openHandles() const
{
    Guard guard(simLock());
    return m_openHandles;
}

int Device::claimedInterfaces() const
{
    Guard guard(simLock());
    return m_claimed;
}

// Returns a copy made under the lock, so a test can go through it while a worker thread keeps
// writing.
std::vector<Bytes> Device::outputReports() const
{
    Guard guard(simLock());
    return m_output;
}

std::vector<Bytes> Device::featureReportsSent() const
{
    Guard guard(simLock());
    return m_features;
}

std::vector<BulkTransfer> Device::bulkOut() const
{
    Guard guard(simLock());
    return m_bulkOut;
}

// Drops only what the code under test has sent. Queued input, queued bulk data and the open and
// claim counts stay as they are.
void Device::clearRecords()
{
    Guard guard(simLock());
    m_output.clear();
    m_features.clear();
    m_bulkOut.clear();
}

// Hands out the oldest report and removes it. When nothing is queued, *report is left untouched.
bool Device::takeInput(Bytes *report)
{
    Guard guard(simLock());
    if (m_input.empty())
        return false;
    *report = m_input.front();
    m_input.erase(m_input.begin());
    return true;
}

// Takes the oldest entry for this endpoint and leaves the others in order. With 0x81:A, 0x82:B,
// 0x81:C queued, a request for 0x82 returns B, and A and C remain for 0x81.
bool Device::takeBulkIn(uint8_t endpoint, Bytes *data)
{
    Guard guard(simLock());
    for (auto it = m_bulkIn.begin(); it != m_bulkIn.end(); ++it) {
        if (it->first == endpoint) {
            *data = it->second;
            m_bulkIn.erase(it);
            return true;
        }
    }
    return false;
}

void Device::recordOutput(const Bytes &report)
{
    Guard guard(simLock());
    m_output.push_back(report);
}

void Device::recordFeature(const Bytes &report)
{
    Guard guard(simLock());
    m_features.push_back(report);
}

void Device::recordBulk(const BulkTransfer &transfer)
{
    Guard guard(simLock());
    m_bulkOut.push_back(transfer);
}

void Device::countWrite()
{
    Guard guard(simLock());
    // Starting from 2, the first write leaves 1 and the second reaches 0 and unplugs the device.
    // The counter then stays at 0, and a value of 0 or less never unplugs. Callers have checked
    // plugged() beforehand, so the write that triggers the unplug is itself still carried out.
    if (unplugAfterWrites > 0 && --unplugAfterWrites == 0)
        m_plugged = false;
}

void Device::setOpenHandles(int delta)
{
    Guard guard(simLock());
    m_openHandles += delta;
}

void Device::setClaimed(int delta)
{
    Guard guard(simLock());
    m_claimed += delta;
}

// Registry -------------------------------------------------------------------

void reset()
{
    Guard guard(simLock());
    // Open handles keep their Device alive through a shared pointer, so clearing the list alone
    // would leave them working. Unplugging first makes their later transfers fail. The init
    // counters are not reset, so a test has to compare them with an earlier reading.
    for (const DevicePtr &device : registry())
        device->unplug();
    registry().clear();
}

DevicePtr addDevice(const DevicePtr &device)
{
    Guard guard(simLock());
    registry().push_back(device);
    return device;
}

DevicePtr addDevice()
{
    return addDevice(std::make_shared<Device>());
}

// The copy also holds unplugged devices, since unplug() leaves the registry alone and only reset()
// removes entries.
std::vector<DevicePtr> devices()
{
    Guard guard(simLock());
    return registry();
}

// Bytes 2 and 3 change places with bytes 4 and 5, and the two halves of byte 1 are swapped, so
// 0x25 becomes 0x52. Bytes from 6 on come back unchanged. A packet under 6 bytes gives an empty
// reply, which addZorvDevice takes as no answer.
Bytes echoReply(const Bytes &packet)
{
    if (packet.size() < 6)
        return Bytes();
    Bytes reply = packet;
    reply[0] = uint8_t(packet[0] | 0x01);
    reply[1] = uint8_t(((packet[1] & 0x0F) << 4) | (packet[1] >> 4));
    std::swap(reply[2], reply[4]);
    std::swap(reply[3], reply[5]);
    return reply;
}

DevicePtr addZorvDevice(const std::wstring &serial, PacketReply reply)
{
    auto device = std::make_shared<Device>();
    device->serial = serial;
    device->product = L"ZORV-" + serial;
    if (!reply)
        reply = echoReply;
    // The handler gets the device as a parameter instead of capturing the shared pointer; a
    // capture would make the device own itself and never be freed.
    device->onOutputReport = [reply](Device &self, const Bytes &report) {
        if (report.size() < 2 || report[0] != 1)
            return;
        // The length byte is limited to what really arrived: a 10-byte report that claims 60
        // yields an 8-byte packet, so the copy below stays inside the report.
        const size_t length = std::min<size_t>(report[1], report.size() - 2);
        const Bytes answer = reply(Bytes(report.begin() + 2, report.begin() + 2 + long(length)));
        // 62 is the 64-byte input report less its id and length bytes. A longer answer is dropped
        // whole, not cut.
        if (answer.empty() || answer.size() > 62)
            return;
        Bytes input(64, 0);
        input[0] = 1;
        input[1] = uint8_t(answer.size());
        std::copy(answer.begin(), answer.end(), input.begin() + 2);
        self.queueInput(input);
    };
    return addDevice(device);
}

int hidInitCount()
{
    Guard guard(simLock());
    return s_hidInits;
}

int usbInitCount()
{
    Guard guard(simLock());
    return s_usbInits;
}

} // namespace usbsim

using namespace usbsim;

// hidapi ---------------------------------------------------------------------

struct hid_device_
{
    // Shared ownership keeps the Device valid after reset(), so a call through an old handle finds
    // it unplugged and does not touch freed memory.
    DevicePtr device;
    bool nonblocking = false;
};

namespace {

// The count a read reports: what the handler gave, plus the device's excess.
int readResult(Device &device, int count)
{
    // Errors (-1) and empty reads (0) pass through unchanged. With overReport 3, a read of 5 bytes
    // reports 8.
    return count > 0 ? count + device.overReport : count;
}

// Copies no more than the buffer holds, while the returned count may be higher: a 64-byte report
// read into 32 bytes with overReport 1 copies 32 and returns 33.
int copyReport(Device &device, const Bytes &report, unsigned char *data, size_t length)
{
    const size_t n = std::min(report.size(), length);
    if (n > 0)
        std::memcpy(data, report.data(), n);
    return readResult(device, int(n));
}

} // namespace

int hid_init(void)
{
    Guard guard(simLock());
    ++s_hidInits;
    return 0;
}

int hid_exit(void)
{
    return 0;
}

// An id of 0 matches every device. The caller owns the returned list and gives it back through
// hid_free_enumeration; no match gives null.
struct hid_device_info *hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    Guard guard(simLock());
    hid_device_info *first = nullptr;
    // tail points at the link to fill next, which keeps registry order and needs no special case
    // for the first entry.
    hid_device_info **tail = &first;
    int index = 0;
    for (const DevicePtr &device : registry()) {
        // Counted before the filters, so a path depends on the registry position alone: the second
        // device's first interface is "sim:2:0" even when the first device is unplugged.
        ++index;
        if (!device->plugged())
            continue;
        if (vendor_id != 0 && device->vendorId != vendor_id)
            continue;
        if (product_id != 0 && device->productId != product_id)
            continue;
        for (int interface = 0; interface < device->hidInterfaces; ++interface) {
            // The zeroed memory gives the last entry its null next pointer and leaves the fields
            // not set here at 0.
            auto *info = static_cast<hid_device_info *>(std::calloc(1, sizeof(hid_device_info)));
            const std::string path = "sim:" + std::to_string(index) + ":" + std::to_string(interface);
            info->path = static_cast<char *>(std::calloc(path.size() + 1, 1));
            std::memcpy(info->path, path.c_str(), path.size());
            info->vendor_id = device->vendorId;
            info->product_id = device->productId;
            info->serial_number = copyWide(device->serial);
            info->manufacturer_string = copyWide(device->manufacturer);
            info->product_string = copyWide(device->product);
            info->interface_number = interface;
            *tail = info;
            tail = &info->next;
        }
    }
    return first;
}

void hid_free_enumeration(struct hid_device_info *devs)
{
    while (devs) {
        // Read before the entry is freed, as the link lives inside it.
        hid_device_info *next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

// Opens the first match in registry order; a null serial number accepts any serial. Unlike in
// hid_enumerate, an id of 0 is compared literally. A device with hidOpenable off is passed over,
// so a later one with the same ids can still be opened.
hid_device *hid_open(unsigned short vendor_id, unsigned short product_id, const wchar_t *serial_number)
{
    Guard guard(simLock());
    for (const DevicePtr &device : registry()) {
        if (!device->plugged() || !device->hidOpenable)
            continue;
        if (device->vendorId != vendor_id || device->productId != product_id)
            continue;
        if (serial_number && device->serial != serial_number)
            continue;
        auto *handle = new hid_device_;
        handle->device = device;
        device->setOpenHandles(1);
        return handle;
    }
    return nullptr;
}

void hid_close(hid_device *dev)
{
    if (!dev)
        return;
    Guard guard(simLock());
    // Counted down even when the device is unplugged, so openHandles() returns to 0 once every
    // handle is closed.
    dev->device->setOpenHandles(-1);
    delete dev;
}

int hid_set_nonblocking(hid_device *dev, int nonblock)
{
    Guard guard(simLock());
    dev->nonblocking = nonblock != 0;
    return 0;
}

int hid_write(hid_device *dev, const unsigned char *data, size_t length)
{
    Guard guard(simLock());
    Device &device = *dev->device;
    if (!device.plugged() || length == 0)
        return -1;
    const Bytes report(data, data + length);
    // The order is record, count, then handler. The handler therefore runs even for the write that
    // unplugs the device, but input it queues then cannot be read, because reads check plugged()
    // first.
    device.recordOutput(report);
    device.countWrite();
    if (device.onOutputReport)
        device.onOutputReport(device, report);
    // With shortWrites a 64-byte report returns 63, although all 64 bytes were recorded and passed
    // on.
    return int(length) - (device.shortWrites ? 1 : 0);
}

int hid_read_timeout(hid_device *dev, unsigned char *data, size_t length, int)
{
    // Reads never wait: a test answers before it reads.
    Guard guard(simLock());
    Device &device = *dev->device;
    // An unplugged device fails with -1 even if reports are still queued; a plugged one with an
    // empty queue returns 0, as after a timeout.
    if (!device.plugged())
        return -1;
    Bytes report;
    if (!device.takeInput(&report))
        return 0;
    // The report has already left the queue, so the part that does not fit into the buffer is lost
    // and not kept for the next read.
    return copyReport(device, report, data, length);
}

int hid_read(hid_device *dev, unsigned char *data, size_t length)
{
    return hid_read_timeout(dev, data, length, dev && dev->nonblocking ? 0 : -1);
}

int hid_send_feature_report(hid_device *dev, const unsigned char *data, size_t length)
{
    Guard guard(simLock());
    Device &device = *dev->device;
    if (!device.plugged())
        return -1;
    // Only recorded: no handler runs, and the write neither counts towards unplugAfterWrites nor
    // follows shortWrites.
    device.recordFeature(Bytes(data, data + length));
    return int(length);
}

int hid_get_feature_report(hid_device *dev, unsigned char *data, size_t length)
{
    Guard guard(simLock());
    Device &device = *dev->device;
    if (!device.plugged() || !device.onFeatureRead)
        return -1;
    // The handler fills the caller's buffer itself and must keep within length; overReport changes
    // only the count returned.
    return readResult(device, device.onFeatureRead(device, data, length));
}

int hid_get_input_report(hid_device *dev, unsigned char *data, size_t length)
{
    Guard guard(simLock());
    Device &device = *dev->device;
    if (!device.plugged() || !device.onInputRead)
        return -1;
    return readResult(device, device.onInputRead(device, data, length));
}

int hid_get_serial_number_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    Guard guard(simLock());
    Device &device = *dev->device;
    if (!device.plugged() || !device.serialReadable || maxlen == 0)
        return -1;
    // maxlen counts characters including the terminator, so "SIM0001" with maxlen 4 gives "SIM". A
    // shortened serial still returns success.
    const size_t n = std::min(device.serial.size(), maxlen - 1);
    std::wmemcpy(string, device.serial.c_str(), n);
    string[n] = 0;
    return 0;
}

const wchar_t *hid_error(hid_device *)
{
    return L"simulated device error";
}

// libusb-1.0 -----------------------------------------------------------------

struct libusb_context
{
    int unused = 0;
};

// Each list call makes new objects, so two lists give different pointers for one Device. The count
// starts at 1 for the list, and each open handle adds 1.
struct libusb_device
{
    DevicePtr device;
    int references = 1;
};

struct libusb_device_handle
{
    libusb_device *device = nullptr;
};

namespace {

// The count is a plain int, so callers must hold simLock. The last reference deletes the object
// and with it its share of the Device.
void unrefDevice(libusb_device *dev)
{
    if (--dev->references == 0)
        delete dev;
}

} // namespace

int libusb_init(libusb_context **ctx)
{
    Guard guard(simLock());
    ++s_usbInits;
    // A null ctx asks for the default context: the call is counted but nothing is allocated, and
    // libusb_exit(nullptr) then deletes nothing.
    if (ctx)
        *ctx = new libusb_context;
    return 0;
}

void libusb_exit(libusb_context *ctx)
{
    delete ctx;
}

ssize_t libusb_get_device_list(libusb_context *, libusb_device ***list)
{
    Guard guard(simLock());
    std::vector<DevicePtr> plugged;
    for (const DevicePtr &device : registry())
        if (device->plugged())
            plugged.push_back(device);
    // The extra zeroed slot is the null end mark that libusb_free_device_list looks for. With no
    // device plugged in, the caller still gets an array to free.
    auto **array = static_cast<libusb_device **>(std::calloc(plugged.size() + 1, sizeof(libusb_device *)));
    for (size_t i = 0; i < plugged.size(); ++i)
        array[i] = new libusb_device{plugged[i], 1};
    *list = array;
    return ssize_t(plugged.size());
}

void libusb_free_device_list(libusb_device **list, int unref_devices)
{
    if (!list)
        return;
    Guard guard(simLock());
    // This drops only the list's own reference, so a device with an open handle lives on. With
    // unref_devices 0 the caller keeps the references and only the array goes.
    if (unref_devices)
        for (libusb_device **entry = list; *entry; ++entry)
            unrefDevice(*entry);
    std::free(list);
}

int libusb_get_device_descriptor(libusb_device *dev, struct libusb_device_descriptor *desc)
{
    Guard guard(simLock());
    const Device &device = *dev->device;
    std::memset(desc, 0, sizeof(*desc));
    desc->bLength = LIBUSB_DT_DEVICE_SIZE;
    desc->bDescriptorType = LIBUSB_DT_DEVICE;
    desc->bcdUSB = 0x0200;
    desc->bDeviceClass = device.deviceClass;
    desc->bDeviceSubClass = device.deviceSubClass;
    desc->bDeviceProtocol = device.deviceProtocol;
    desc->bMaxPacketSize0 = 64;
    desc->idVendor = device.vendorId;
    desc->idProduct = device.productId;
    // These indexes are the ones libusb_control_transfer answers string requests for, so the two
    // must stay in step.
    desc->iManufacturer = ManufacturerIndex;
    desc->iProduct = ProductIndex;
    desc->iSerialNumber = SerialIndex;
    desc->bNumConfigurations = 1;
    return 0;
}

int libusb_open(libusb_device *dev, libusb_device_handle **dev_handle)
{
    Guard guard(simLock());
    if (!dev->device->plugged())
        return LIBUSB_ERROR_NO_DEVICE;
    if (!dev->device->usbOpenable)
        return LIBUSB_ERROR_ACCESS;
    // The handle's own reference lets the caller free the device list while the handle is open.
    ++dev->references;
    *dev_handle = new libusb_device_handle{dev};
    return 0;
}

void libusb_close(libusb_device_handle *dev_handle)
{
    if (!dev_handle)
        return;
    Guard guard(simLock());
    // Must come before the handle is deleted, as the device is reached through it. Claims are not
    // undone here, so claimedInterfaces() still shows an interface that was never released.
    unrefDevice(dev_handle->device);
    delete dev_handle;
}

libusb_device *libusb_get_device(libusb_device_handle *dev_handle)
{
    // No reference is added: the pointer is good only while the handle, or another reference,
    // keeps the device.
    return dev_handle->device;
}

// Builds a tree of separate allocations: the configuration, its interface array, one setting per
// interface and that setting's endpoint array. Only libusb_free_config_descriptor releases it
// correctly. On an error *config is not written.
int libusb_get_config_descriptor(libusb_device *dev, uint8_t config_index, struct libusb_config_descriptor **config)
{
    Guard guard(simLock());
    const Device &device = *dev->device;
    if (config_index != 0)
        return LIBUSB_ERROR_NOT_FOUND;
    if (device.failConfigDescriptor)
        return LIBUSB_ERROR_IO;
    // The braces zero every field, so members not set below read as 0 or null.
    auto *descriptor = new libusb_config_descriptor{};
    descriptor->bLength = LIBUSB_DT_CONFIG_SIZE;
    descriptor->bDescriptorType = LIBUSB_DT_CONFIG;
    descriptor->bNumInterfaces = uint8_t(device.interfaces.size());
    descriptor->bConfigurationValue = 1;
    auto *interfaces = new libusb_interface[device.interfaces.size()]{};
    for (size_t i = 0; i < device.interfaces.size(); ++i) {
        const Interface &source = device.interfaces[i];
        auto *setting = new libusb_interface_descriptor{};
        setting->bLength = LIBUSB_DT_INTERFACE_SIZE;
        setting->bDescriptorType = LIBUSB_DT_INTERFACE;
        setting->bInterfaceNumber = uint8_t(i);
        setting->bNumEndpoints = uint8_t(source.endpoints.size());
        setting->bInterfaceClass = source.classCode;
        setting->bInterfaceSubClass = source.subClass;
        setting->bInterfaceProtocol = source.protocol;
        auto *endpoints = new libusb_endpoint_descriptor[source.endpoints.size()]{};
        for (size_t e = 0; e < source.endpoints.size(); ++e) {
            endpoints[e].bLength = LIBUSB_DT_ENDPOINT_SIZE;
            endpoints[e].bDescriptorType = LIBUSB_DT_ENDPOINT;
            endpoints[e].bEndpointAddress = source.endpoints[e].address;
            endpoints[e].bmAttributes = source.endpoints[e].attributes;
            endpoints[e].wMaxPacketSize = source.endpoints[e].maxPacketSize;
        }
        setting->endpoint = endpoints;
        interfaces[i].altsetting = setting;
        interfaces[i].num_altsetting = 1;
    }
    descriptor->interface = interfaces;
    *config = descriptor;
    return 0;
}

void libusb_free_config_descriptor(struct libusb_config_descriptor *config)
{
    if (!config)
        return;
    // Frees from the inside out, since each level is reached through the one above. bNumInterfaces
    // is the only record of the array's length, so callers must not change it.
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface &interface = config->interface[i];
        delete[] interface.altsetting->endpoint;
        delete interface.altsetting;
    }
    delete[] config->interface;
    delete config;
}

int libusb_control_transfer(libusb_device_handle *dev_handle, uint8_t request_type, uint8_t bRequest,
                            uint16_t wValue, uint16_t wIndex, unsigned char *data, uint16_t wLength,
                            unsigned int)
{
    Guard guard(simLock());
    Device &device = *dev_handle->device->device;
    if (!device.plugged())
        return LIBUSB_ERROR_NO_DEVICE;
    // Only string descriptor requests are answered. The high byte of wValue is the type and the
    // low byte the index: 0x0303 asks for string 3, the serial number.
    if (request_type != LIBUSB_ENDPOINT_IN || bRequest != LIBUSB_REQUEST_GET_DESCRIPTOR
        || (wValue >> 8) != LIBUSB_DT_STRING)
        return LIBUSB_ERROR_PIPE;
    (void)wIndex;
    Bytes answer;
    switch (wValue & 0xFF) {
    case 0:
        // Index 0 lists the supported languages: total length 4, the type, then the one id 0x0409,
        // low byte first.
        answer = {4, LIBUSB_DT_STRING, 0x09, 0x04};
        break;
    case ManufacturerIndex:
        answer = stringDescriptor(device.manufacturer);
        break;
    case ProductIndex:
        answer = stringDescriptor(device.product);
        break;
    case SerialIndex:
        if (device.failSerialDescriptor)
            return LIBUSB_ERROR_IO;
        // A non-empty serialDescriptor goes out byte for byte, so a test can send one whose length
        // or type byte is wrong.
        answer = device.serialDescriptor.empty() ? stringDescriptor(device.serial) : device.serialDescriptor;
        break;
    default:
        return LIBUSB_ERROR_PIPE;
    }
    // A short request gets the start of the answer: "SIM0001" makes 16 bytes, and with wLength 4
    // the first 4 are copied while byte 0 still says 16.
    const size_t n = std::min<size_t>(answer.size(), wLength);
    if (n > 0)
        std::memcpy(data, answer.data(), n);
    return int(n);
}

int libusb_claim_interface(libusb_device_handle *dev_handle, int interface_number)
{
    Guard guard(simLock());
    Device &device = *dev_handle->device->device;
    if (!device.plugged())
        return LIBUSB_ERROR_NO_DEVICE;
    if (device.failClaim)
        return LIBUSB_ERROR_BUSY;
    if (interface_number < 0 || size_t(interface_number) >= device.interfaces.size())
        return LIBUSB_ERROR_NOT_FOUND;
    // A plain count, not a record per interface: each claim needs its own release for the total to
    // return to 0.
    device.setClaimed(1);
    return 0;
}

int libusb_release_interface(libusb_device_handle *dev_handle, int)
{
    Guard guard(simLock());
    dev_handle->device->device->setClaimed(-1);
    return 0;
}

int libusb_bulk_transfer(libusb_device_handle *dev_handle, unsigned char endpoint, unsigned char *data,
                         int length, int *actual_length, unsigned int)
{
    Guard guard(simLock());
    Device &device = *dev_handle->device->device;
    // Cleared first, so every early error return reports 0 bytes moved.
    if (actual_length)
        *actual_length = 0;
    if (!device.plugged())
        return LIBUSB_ERROR_NO_DEVICE;
    if (length < 0)
        return LIBUSB_ERROR_INVALID_PARAM;

    if (endpoint & LIBUSB_ENDPOINT_IN) {
        Bytes answer;
        // Nothing queued for this endpoint counts as a timeout at once, without waiting.
        if (!device.takeBulkIn(endpoint, &answer))
            return LIBUSB_ERROR_TIMEOUT;
        const int n = std::min(int(answer.size()), length);
        if (n > 0)
            std::memcpy(data, answer.data(), size_t(n));
        if (actual_length)
            *actual_length = n;
        // 100 queued bytes read with length 64 copy 64, set *actual_length to 64 and return the
        // overflow error; the other 36 are gone with the queue entry.
        return int(answer.size()) > length ? LIBUSB_ERROR_OVERFLOW : 0;
    }

    BulkTransfer transfer{endpoint, Bytes(data, data + length)};
    device.recordBulk(transfer);
    device.countWrite();
    // The transfer is already recorded and counted, so it shows in bulkOut() even if the handler
    // returns an error; *actual_length then stays 0.
    const int result = device.onBulkOut ? device.onBulkOut(device, transfer) : 0;
    if (result == 0 && actual_length)
        *actual_length = length;
    return result;
}
