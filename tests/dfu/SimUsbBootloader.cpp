/*
 * Plays a USB bootloader inside the test process: it registers a device whose callbacks decode
 * reports and bulk transfers, keep a flash image and answer status and text reads. Commands and
 * data blocks set counters, and status reads use them up, so busy phases and late addresses last a
 * number of reads, not a time. Errors are stored as well and shown by a later status read. The
 * handlers and the accessors that return recorded state lock one recursive mutex, so a test can
 * look at the state while another thread drives the device.
 */
#include "SimUsbBootloader.h"

#include <QtEndian>

#include <cstring>

// The callbacks capture this, so the object has to outlive any use of the device it registers.
SimUsbBootloader::SimUsbBootloader(const Config &config)
    : m_config(config)
{
    m_flash = QByteArray(int(flashSize()), char(0xFF));
    auto device = std::make_shared<usbsim::Device>();
    device->product = config.product;
    device->serial = config.serial;
    if (config.bulk) {
        device->interfaces.push_back(usbsim::Interface{0xFF, 0, 0, {usbsim::Endpoint{0x02, 2, 512}}});
    }
    device->onOutputReport = [this](usbsim::Device &, const usbsim::Bytes &report) {
        if (report.empty())
            return;
        // A data report carries an 8-byte head and then 56 image bytes, 64 in all; a shorter one
        // is dropped here and not counted as a block.
        if (report[0] == 1)
            command(report);
        else if (report[0] == 2 && report.size() >= 64)
            data(QByteArray(reinterpret_cast<const char *>(report.data()) + 8, 56));
    };
    auto read = [this](bool feature) {
        return [this, feature](usbsim::Device &, uint8_t *buffer, size_t length) -> int {
            // featureFails breaks feature reads alone; the same status still comes through an
            // input read.
            if (feature && m_config.featureFails)
                return -1;
            if (buffer[0] == 3)
                return status(buffer, length);
            if (buffer[0] == 4)
                return text(buffer, length);
            return -1;
        };
    };
    device->onFeatureRead = read(true);
    device->onInputRead = read(false);
    device->onBulkOut = [this](usbsim::Device &, const usbsim::BulkTransfer &transfer) -> int {
        // Refused before anything is recorded, so neither bulkSizes() nor dataBlocks() counts the
        // transfer.
        if (m_config.refuseBulk)
            return -1; // LIBUSB_ERROR_IO
        if (transfer.data.empty())
            return 0; // the zero-length packet after a full block
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            m_bulkSizes.append(int(transfer.data.size()));
        }
        data(QByteArray(reinterpret_cast<const char *>(transfer.data.data()), int(transfer.data.size())));
        return 0;
    };
    m_device = usbsim::addDevice(device);
}

quint32 SimUsbBootloader::flashSize() const
{
    // A limit above 0x08000000 is an end address: 0x08010000 gives 0x10000 bytes. A smaller one is
    // already a size.
    return m_config.limit > 0x08000000 ? m_config.limit - 0x08000000 : m_config.limit;
}

QByteArray SimUsbBootloader::flash() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_flash;
}

int SimUsbBootloader::eraseCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_eraseCount;
}

int SimUsbBootloader::storageErases() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_storageErases;
}

int SimUsbBootloader::dataBlocks() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_blocks;
}

QList<quint8> SimUsbBootloader::controls() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_controls;
}

QList<quint32> SimUsbBootloader::addressesSet() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_addresses;
}

QList<int> SimUsbBootloader::bulkSizes() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_bulkSizes;
}

void SimUsbBootloader::command(const usbsim::Bytes &report)
{
    if (report.size() < 6)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const quint8 op = report[1];
    const quint32 argument = qFromLittleEndian<quint32>(report.data() + 2);
    switch (op) {
    case 0x01:
        m_addresses.append(argument);
        m_pendingAddress = argument;
        // A positive lag is counted down by status(), which then applies the pending address; a
        // negative one is not touched there, so the old address stays.
        m_addressLag = m_config.addressDelayPolls;
        if (m_addressLag == 0)
            m_address = argument;
        m_movedBusy = m_config.movedBusyReads;
        break;
    case 0x02:
        ++m_eraseCount;
        // The image is cleared at once; the erase that follows is just a count of status reads.
        // The write address stays where it was.
        m_flash.fill(char(0xFF));
        m_erasing = m_config.erasePolls;
        m_eraseLate = m_config.eraseLateReads;
        m_eraseFails = m_config.eraseError;
        m_error = argument > flashSize() ? 8 : 0;
        break;
    case 0x10:
        ++m_storageErases;
        m_erasing = m_config.erasePolls;
        // Clears a failure left pending by a flash erase, so this erase cannot end with it.
        m_eraseFails = 0;
        m_error = 0;
        break;
    default:
        m_controls.append(op);
        break;
    }
}

void SimUsbBootloader::data(const QByteArray &bytes)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Lost and refused blocks are counted too, which keeps loseBlock and errorAtBlock tied to the
    // order of sending.
    const int index = m_blocks++;
    if (index == m_config.loseBlock)
        return;
    if (busy()) {
        m_error = 2;
        return;
    }
    if (index == m_config.errorAtBlock) {
        m_error = m_config.errorCode;
        return;
    }
    // A block that runs past the end of the flash is refused whole, the
    // erased-value padding of a short block included.
    if (quint64(m_address) + quint64(bytes.size()) > quint64(m_flash.size())) {
        m_error = 8;
        return;
    }
    for (int i = 0; i < bytes.size(); ++i) {
        const quint32 at = m_address + quint32(i);
        const quint8 value = quint8(bytes.at(i));
        if (value == 0xFF)
            continue; // writing the erased value leaves flash as it is
        // A byte that is not erased refuses the write with error 5. Bytes before it in the block
        // stay written, and the address does not move.
        if (quint8(m_flash.at(int(at))) != 0xFF) {
            m_error = 5;
            return;
        }
        m_flash[int(at)] = char(value);
    }
    m_pendingAddress = m_address + quint32(bytes.size());
    m_addressLag = m_config.blockAddressLateReads;
    if (m_addressLag == 0)
        m_address = m_pendingAddress;
    m_writing = m_config.writePolls;
    m_movedBusy = m_config.movedBusyReads;
}

bool SimUsbBootloader::busy() const
{
    return m_erasing > 0 || m_eraseLate > 0 || m_config.busyForever || m_writing > 0 || m_movedBusy > 0;
}

int SimUsbBootloader::status(uint8_t *buffer, size_t length)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    uint8_t record[15] = {3};
    quint8 state = 0;
    if (m_eraseLate > 0) {
        --m_eraseLate; // erasing, not shown yet
    } else if (m_erasing > 0 || m_config.busyForever) {
        state |= 0x01;
        // Runs before m_error goes into the record, so the last read with the erasing bit already
        // shows the error.
        if (m_erasing > 0 && --m_erasing == 0 && m_eraseFails != 0)
            m_error = m_eraseFails; // the erase ends in an error
    }
    if (m_writing > 0) {
        state |= 0x02;
        --m_writing;
    }
    if (m_movedBusy > 0) {
        state |= m_config.movedBusyState;
        --m_movedBusy;
    }
    record[1] = state;
    record[2] = m_error;
    // Stored before the countdown below, so a lag of 3 gives three reads with the old address and
    // the new one on the fourth.
    qToLittleEndian<quint32>(m_address, record + 3);
    qToLittleEndian<quint32>(m_config.limit, record + 7);
    qToLittleEndian<quint32>(m_config.board, record + 11);
    // A late address counts the reads that show the bootloader idle.
    if (m_addressLag > 0 && !(state & 0x02) && --m_addressLag == 0)
        m_address = m_pendingAddress;
    const size_t n = std::min(length, sizeof record);
    std::memcpy(buffer, record, n);
    return int(n);
}

int SimUsbBootloader::text(uint8_t *buffer, size_t length)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    uint8_t record[33] = {4};
    // At most 32 bytes of text follow the id; after a shorter text the record keeps its zeros.
    std::memcpy(record + 1, m_config.text.constData(), size_t(qMin(m_config.text.size(), 32)));
    const size_t n = std::min(length, sizeof record);
    std::memcpy(buffer, record, n);
    return int(n);
}
