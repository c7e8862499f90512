#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// How the simulated bootloader behaves.
struct SimRs485BootloaderConfig
{
    quint8 address = 0x21;
    quint32 board = 0x5A0E0001;
    quint32 limit = 4096;      // the size of its flash
    quint32 reportedLimit = 0; // the limit its status shows; 0: limit
    QByteArray text = "ZORV RS485 BL 1.2";
    QByteArray discoveryName = "zorv-node";
    int erasePolls = 2;        // status reads that still show "erasing"
    int writePolls = 1;        // status reads that show "writing" after a block
    bool busyForever = false;  // once told to erase, never leaves "erasing"
    int errorAtBlock = -1;     // data message (0-based) answered with errorCode
    quint8 errorCode = 5;
    int loseBlock = -1;        // data message (0-based) that is ignored
    // Status reads after a "set address" that still show the old address;
    // negative: the address is never applied.
    int addressDelayPolls = 0;
    // Status reads after a data message, once they show writing finished,
    // that still show the address before it (data sent meanwhile is written
    // there); negative: the address never moves.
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
    bool corruptStatus = false; // status replies carry a wrong sum
    bool silent = false;       // answers nothing
    bool bogusBroadcastReply = false; // a discovery reply claiming address 255
    int discoveryLength = 24;
    int discoveryDelayMs = 0;  // the device's latency before its discovery reply
    // Replies to these functions (0x03 status, 0x04 text, 0x06 discovery)
    // come from foreignAddress, as if another device answered; requests sent
    // to foreignAddress are served too, and answered from it.
    QByteArray foreignReplies;
    quint8 foreignAddress = 0x22;
    // Requests of this function (0x03 status, 0x04 text, 0x06 discovery)
    // after the first holdAfter of them are taken and never answered: the
    // asker waits its whole reply time. 0: every request is answered.
    quint8 holdFunction = 0;
    int holdAfter = 0;
};

// A bootloader on the far end of a serial line (the peer end of a pty pair),
// served by a thread of its own: it answers addressed frames with the
// bootloader messages (command, data, status, text, discovery), keeps a
// flash image, and can be told to misbehave. Data that comes while it is
// busy (erasing, writing, or an erase it does not show yet) is refused with
// error 2 (busy): nothing written, the address stays.
class SimRs485Bootloader
{
public:
    using Config = SimRs485BootloaderConfig;


    explicit SimRs485Bootloader(const QString &peerPath, const Config &config = Config());
    ~SimRs485Bootloader();

    bool isOpen() const { return m_fd >= 0; }
    QByteArray flash() const;               // the image area, 0xFF where erased
    QList<QByteArray> received() const;     // every payload addressed to it
    QList<quint8> frameAddresses() const;   // the address of every whole frame on the line
    int eraseCount() const;
    int dataMessages() const;
    QList<quint8> controls() const;         // 0x01 op commands other than address/erase
    void stop();

    static QByteArray frame(quint8 address, const QByteArray &payload);

private:
    void run();
    void handle(quint8 address, const QByteArray &payload);
    void moveAddress(quint32 address, int lateReads); // with m_mutex held
    bool busy() const;                                // with m_mutex held
    void reply(quint8 from, const QByteArray &payload, bool corrupt = false);
    void sendDueReplies();

    struct Delayed
    {
        std::chrono::steady_clock::time_point due;
        quint8 from;
        QByteArray payload;
    };

    Config m_config;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QByteArray m_flash;
    QList<QByteArray> m_received;
    QList<quint8> m_frameAddresses;
    QList<quint8> m_controls;
    quint32 m_address = 0;
    quint32 m_pendingAddress = 0;
    int m_addressLag = 0; // status reads until m_pendingAddress applies; negative: never
    int m_erasing = 0;
    int m_eraseLate = 0;
    quint8 m_eraseFails = 0; // the error the running flash erase ends with
    bool m_erasingForever = false;
    int m_writing = 0;
    int m_movedBusy = 0;
    int m_held = 0;
    quint8 m_error = 0;
    int m_eraseCount = 0;
    int m_dataCount = 0;
    QByteArray m_buffer;
    std::vector<Delayed> m_delayed;
};
