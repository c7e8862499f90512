/*
 * Plays a bootloader on the far end of a serial line, so that a flashing client can be run without
 * hardware. One thread reads bytes, cuts them into checksummed frames and passes each to handle(),
 * which changes the simulated flash and counters under a mutex and answers through reply().
 * Erasing, writing and late addresses are timed in status requests, not by the clock: each 0x03
 * request counts them down, so a client that stops polling sees no progress. The accessors lock
 * and return copies, so they may be called while the thread runs.
 */
#include "SimRs485Bootloader.h"

#include <QFile>
#include <QtEndian>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

SimRs485Bootloader::SimRs485Bootloader(const QString &peerPath, const Config &config)
    : m_config(config)
    , m_flash(int(config.limit), char(0xFF))
{
    m_fd = ::open(QFile::encodeName(peerPath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        return;
    termios tio;
    // Raw mode stops the terminal layer from echoing, translating or line-buffering the binary
    // frames.
    if (tcgetattr(m_fd, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(m_fd, TCSANOW, &tio);
    }
    // Started last, because the thread uses the descriptor at once; a failed open leaves no thread
    // to join.
    m_thread = std::thread([this] { run(); });
}

SimRs485Bootloader::~SimRs485Bootloader()
{
    stop();
}

// The thread is joined before the descriptor is closed, so it never polls or writes a closed one.
// A second call does nothing, as the thread is no longer joinable and the descriptor is -1.
void SimRs485Bootloader::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Start byte, payload length, address, payload, then the sum of all of these modulo 256. Payload
// 03 for address 0x21 gives 7E 01 21 03 A3. The length is one byte, so a payload must stay within
// 255 bytes.
QByteArray SimRs485Bootloader::frame(quint8 address, const QByteArray &payload)
{
    QByteArray bytes;
    bytes.append(char(0x7E));
    bytes.append(char(payload.size()));
    bytes.append(char(address));
    bytes.append(payload);
    quint8 sum = 0;
    for (char c : bytes)
        sum = quint8(sum + quint8(c));
    bytes.append(char(sum));
    return bytes;
}

QByteArray SimRs485Bootloader::flash() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_flash;
}

QList<QByteArray> SimRs485Bootloader::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

QList<quint8> SimRs485Bootloader::frameAddresses() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frameAddresses;
}

int SimRs485Bootloader::eraseCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_eraseCount;
}

int SimRs485Bootloader::dataMessages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dataCount;
}

QList<quint8> SimRs485Bootloader::controls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_controls;
}

void SimRs485Bootloader::run()
{
    while (!m_stop) {
        sendDueReplies();
        pollfd pfd{m_fd, POLLIN, 0};
        if (::poll(&pfd, 1, 20) <= 0)
            continue;
        char chunk[512];
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n <= 0)
            continue;
        m_buffer.append(chunk, int(n));
        // One read may bring several frames or part of one, so this loops until no whole frame is
        // left; a partial one stays buffered for the next read.
        for (;;) {
            const int start = m_buffer.indexOf(char(0x7E));
            if (start < 0) {
                m_buffer.clear();
                break;
            }
            m_buffer.remove(0, start);
            if (m_buffer.size() < 4)
                break;
            const int length = quint8(m_buffer.at(1));
            if (m_buffer.size() < length + 4)
                break;
            const QByteArray whole = m_buffer.left(length + 4);
            m_buffer.remove(0, length + 4);
            // Building the frame again from its address and payload checks the checksum; a
            // mismatch drops all its bytes.
            if (frame(quint8(whole.at(2)), whole.mid(3, length)) != whole)
                continue;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_frameAddresses.append(quint8(whole.at(2)));
            }
            handle(quint8(whole.at(2)), whole.mid(3, length));
        }
    }
}

void SimRs485Bootloader::sendDueReplies()
{
    // Due replies are copied out under the lock and written after it is released, since reply()
    // may sleep and retry.
    std::vector<Delayed> due;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        for (auto it = m_delayed.begin(); it != m_delayed.end();) {
            if (it->due <= now) {
                due.push_back(*it);
                it = m_delayed.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const Delayed &d : due)
        reply(d.from, d.payload);
}

void SimRs485Bootloader::reply(quint8 from, const QByteArray &payload, bool corrupt)
{
    QByteArray bytes = frame(from, payload);
    if (corrupt)
        bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) ^ 0x5A);
    const char *data = bytes.constData();
    int left = bytes.size();
    // The descriptor is non-blocking, so a write may take only part of the frame or fail. After
    // 500 tries the rest is given up, which keeps stop() from waiting forever.
    for (int tries = 0; left > 0 && tries < 500; ++tries) {
        const ssize_t n = ::write(m_fd, data, size_t(left));
        if (n > 0) {
            data += n;
            left -= int(n);
        } else {
            usleep(1000);
        }
    }
}

// Zero lateReads moves the address at once, a positive count after that many status reads without
// the writing bit 0x02, and a negative one never. Until then blocks still land at the old address.
// The caller holds the mutex.
void SimRs485Bootloader::moveAddress(quint32 address, int lateReads)
{
    m_pendingAddress = address;
    m_addressLag = lateReads;
    if (lateReads == 0)
        m_address = address;
    m_movedBusy = m_config.movedBusyReads;
}

bool SimRs485Bootloader::busy() const
{
    // A late erase counts as busy too, so a block is refused even while the status still looks
    // idle.
    return m_erasing > 0 || m_eraseLate > 0 || m_erasingForever || m_writing > 0 || m_movedBusy > 0;
}

void SimRs485Bootloader::handle(quint8 address, const QByteArray &payload)
{
    const bool broadcast = address == 0xFF;
    const bool foreign = !m_config.foreignReplies.isEmpty() && address == m_config.foreignAddress;
    if (address != m_config.address && !broadcast && !foreign)
        return;
    if (payload.isEmpty())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Recorded before any configured silence, so a request that gets no answer can still be seen.
    m_received.append(payload);
    if (m_config.silent)
        return;
    // The first holdAfter requests of this function are served and later ones dropped: with 2, the
    // third is the first to go unanswered.
    if (m_config.holdFunction != 0 && quint8(payload.at(0)) == m_config.holdFunction && m_held++ >= m_config.holdAfter)
        return;
    const quint8 me = foreign || m_config.foreignReplies.contains(payload.at(0)) ? m_config.foreignAddress
                                                                                : m_config.address;
    switch (quint8(payload.at(0))) {
    case 0x01: {
        if (payload.size() < 2)
            return;
        const quint8 op = quint8(payload.at(1));
        if (op == 0x02 || op == 0x10) {
            ++m_eraseCount;
            // The flash is wiped at once; only the status goes on showing an erase.
            m_flash.fill(char(0xFF));
            m_erasing = m_config.erasePolls;
            m_eraseLate = m_config.eraseLateReads;
            m_erasingForever = m_config.busyForever;
            m_eraseFails = op == 0x02 ? m_config.eraseError : 0;
            m_error = 0;
        } else if (op == 0x01 && payload.size() >= 6) {
            moveAddress(qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(payload.constData()) + 2),
                        m_config.addressDelayPolls);
        } else {
            m_controls.append(op);
        }
        return;
    }
    case 0x02: {
        // Counted before any refusal, so lost and rejected blocks are included and the configured
        // block indexes start at 0.
        const int index = m_dataCount++;
        if (index == m_config.loseBlock)
            return;
        const QByteArray data = payload.mid(1);
        if (busy()) {
            m_error = 2;
            return;
        }
        if (index == m_config.errorAtBlock) {
            m_error = m_config.errorCode;
            return;
        }
        // Bytes land one by one, so a failure midway keeps the earlier ones and leaves the address
        // unmoved. With a limit of 500, a block at 496 stores four bytes and then sets error 8.
        for (int i = 0; i < data.size(); ++i) {
            const quint32 at = m_address + quint32(i);
            if (at >= quint32(m_flash.size())) {
                m_error = 8;
                return;
            }
            if (quint8(m_flash.at(int(at))) != 0xFF) {
                m_error = 5;
                return;
            }
            m_flash[int(at)] = data.at(i);
        }
        moveAddress(m_address + quint32(data.size()), m_config.blockAddressLateReads);
        m_writing = m_config.writePolls;
        return;
    }
    case 0x03: {
        QByteArray status(15, '\0');
        quint8 state = 0;
        if (m_eraseLate > 0) {
            --m_eraseLate; // erasing, not shown yet
        } else if (m_erasing > 0 || m_erasingForever) {
            state |= 0x01;
            // With one late read and four erase polls, read 1 looks idle, reads 2 to 5 show
            // erasing and read 6 is clear. A configured erase error already appears in read 5,
            // beside the last erasing bit.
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
        status[0] = 0x03;
        status[1] = char(state);
        status[2] = char(m_error);
        auto *p = reinterpret_cast<uchar *>(status.data());
        // Stored before the countdown below, so the read that completes it still shows the old
        // address and the next one the new.
        qToLittleEndian<quint32>(m_address, p + 3);
        qToLittleEndian<quint32>(m_config.reportedLimit ? m_config.reportedLimit : m_config.limit, p + 7);
        qToLittleEndian<quint32>(m_config.board, p + 11);
        // A late address counts the reads that show the bootloader idle.
        if (m_addressLag > 0 && !(state & 0x02) && --m_addressLag == 0)
            m_address = m_pendingAddress;
        const bool corrupt = m_config.corruptStatus;
        // The reply is already built in a local, so the accessors need not wait while it is
        // written.
        lock.unlock();
        reply(me, status, corrupt);
        return;
    }
    case 0x04: {
        QByteArray text = QByteArray(1, 0x04) + m_config.text + QByteArray(1, '\0');
        lock.unlock();
        reply(me, text);
        return;
    }
    case 0x06: {
        QByteArray name = m_config.discoveryName.left(m_config.discoveryLength);
        name.append(QByteArray(m_config.discoveryLength - name.size(), '\0'));
        const bool bogus = m_config.bogusBroadcastReply;
        if (m_config.discoveryDelayMs > 0) {
            // Answered later by the serving loop, which goes on serving.
            m_delayed.push_back({std::chrono::steady_clock::now() +
                                     std::chrono::milliseconds(m_config.discoveryDelayMs),
                                 me, name});
            return;
        }
        lock.unlock();
        if (bogus)
            reply(0xFF, QByteArray("impostor").leftJustified(24, '\0'));
        reply(me, name);
        return;
    }
    default:
        return;
    }
}
