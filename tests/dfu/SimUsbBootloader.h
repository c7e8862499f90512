#pragma once

#include "UsbSim.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <mutex>

// How the simulated USB bootloader behaves.
struct SimUsbBootloaderConfig
{
    quint32 board = 0x5A0E0002;
    quint32 limit = 0x08000000 + 4096; // as the device reports it: an end address
    QByteArray text = "ZORV USB BL 3.1";
    std::wstring product = L"ZORV-BOOT";
    std::wstring serial = L"BL0001";
    int erasePolls = 2;          // status reads that still show "erasing"
    int writePolls = 1;          // status reads that show "writing" after a block
    bool busyForever = false;
    bool bulk = false;           // offers the vendor bulk interface
    bool refuseBulk = false;     // bulk transfers fail
    bool featureFails = false;   // status only as input reports
    int errorAtBlock = -1;       // data block (0-based) answered with errorCode
    quint8 errorCode = 5;
    int loseBlock = -1;          // data block (0-based) that is ignored
    // Status reads after a "set address" that still show the old address;
    // negative: the address is never applied.
    int addressDelayPolls = 0;
    // Status reads after a data block, once they show writing finished, that
    // still show the address before the block (a block sent meanwhile is
    // written there); negative: the address never moves.
    int blockAddressLateReads = 0;
    // Status reads after an erase command that do not show the erase yet,
    // although it runs: the erasing bit shows from the read after them.
    int eraseLateReads = 0;
    // A flash erase that fails: the bootloader error it ends with, shown
    // from its last read that shows it erasing. 0: the erase succeeds.
    quint8 eraseError = 0;
    // After the write address moves (a block written, an address set),
    // status reads that show it moved while the bootloader is still busy
    // with movedBusyState (0x02 writing, 0x01 erasing).
    int movedBusyReads = 0;
    quint8 movedBusyState = 0x02;
};

// A bootloader behind the simulated USB libraries: command, data, status and
// text reports, and raw image blocks on a bulk interface. A block that comes
// while it is busy (erasing, writing, or an erase it does not show yet) is
// refused with error 2 (busy): nothing written, the address stays.
class SimUsbBootloader
{
public:
    using Config = SimUsbBootloaderConfig;

    explicit SimUsbBootloader(const Config &config = Config());

    usbsim::DevicePtr device() const { return m_device; }
    quint32 flashSize() const;
    QByteArray flash() const;
    int eraseCount() const;
    int storageErases() const;
    int dataBlocks() const;
    QList<quint8> controls() const;
    QList<quint32> addressesSet() const;
    QList<int> bulkSizes() const;

private:
    void command(const usbsim::Bytes &report);
    void data(const QByteArray &bytes);
    bool busy() const; // with m_mutex held
    int status(uint8_t *buffer, size_t length);
    int text(uint8_t *buffer, size_t length);

    Config m_config;
    usbsim::DevicePtr m_device;
    mutable std::recursive_mutex m_mutex;
    QByteArray m_flash;
    quint32 m_address = 0;
    quint32 m_pendingAddress = 0;
    int m_addressLag = 0; // status reads until m_pendingAddress applies; negative: never
    int m_erasing = 0;
    int m_eraseLate = 0;
    quint8 m_eraseFails = 0; // the error the running flash erase ends with
    int m_writing = 0;
    int m_movedBusy = 0;
    quint8 m_error = 0;
    int m_eraseCount = 0;
    int m_storageErases = 0;
    int m_blocks = 0;
    QList<quint8> m_controls;
    QList<quint32> m_addresses;
    QList<int> m_bulkSizes;
};
