/*
 * Connects to a port on the local host and reads lines, frames or counted bytes with a time limit.
 * Reads go through fill(), which appends what arrived to m_pending; the read methods then take
 * their part from the front and leave the rest for the next call. Loops turn their timeout into
 * one deadline at the start, so data arriving in small pieces does not extend the wait.
 */
#include "LoopbackClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

// Never negative, because poll() takes a negative timeout as waiting without limit.
int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}
} // namespace

LoopbackClient::~LoopbackClient() { close(); }

bool LoopbackClient::connectTo(int port, int timeoutMs)
{
    // Drops an earlier connection together with its unread bytes and its end-of-stream mark.
    close();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // A socket whose connect failed is not used again, so each attempt opens a new one.
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(port);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            return true;
        close();
        // Tested after the attempt, so a timeout of 0 still tries once. The pause below may
        // overrun the deadline by up to about 50 ms, and one more attempt follows it.
        if (remainingMs(deadline) == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void LoopbackClient::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_pending.clear();
    m_eof = false;
}

bool LoopbackClient::send(const std::vector<uint8_t> &bytes)
{
    size_t done = 0;
    while (m_fd >= 0 && done < bytes.size()) {
        // send() may take just part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the peer into an error return instead of a signal that would end the test
        // process.
        const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return m_fd >= 0;
}

bool LoopbackClient::send(const std::string &text)
{
    return send(std::vector<uint8_t>(text.begin(), text.end()));
}

// Waits for one batch of at most 4096 bytes. False means timeout, no connection or end of stream;
// m_eof tells the last one apart. A receive error also counts as end of stream.
bool LoopbackClient::fill(int timeoutMs)
{
    if (m_fd < 0 || m_eof)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return false;
    uint8_t buffer[4096];
    const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
        m_eof = true;
        return false;
    }
    m_pending.insert(m_pending.end(), buffer, buffer + n);
    return true;
}

std::vector<uint8_t> LoopbackClient::readSome(int timeoutMs)
{
    // Bytes left over from an earlier read are returned at once, without waiting for more.
    if (m_pending.empty())
        fill(timeoutMs);
    std::vector<uint8_t> out;
    out.swap(m_pending);
    return out;
}

std::vector<uint8_t> LoopbackClient::readExactly(size_t count, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_pending.size() < count && fill(remainingMs(deadline))) {
    }
    // After a timeout or a close fewer bytes may be there; the caller gets those and has to check
    // the size.
    const size_t n = std::min(count, m_pending.size());
    std::vector<uint8_t> out(m_pending.begin(), m_pending.begin() + long(n));
    m_pending.erase(m_pending.begin(), m_pending.begin() + long(n));
    return out;
}

bool LoopbackClient::readLine(std::string &line, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (size_t i = 0; i < m_pending.size(); ++i) {
            if (m_pending[i] == '\n') {
                line.assign(m_pending.begin(), m_pending.begin() + long(i + 1));
                m_pending.erase(m_pending.begin(), m_pending.begin() + long(i + 1));
                return true;
            }
        }
        // On failure an unfinished line stays in m_pending, so a later call can complete it.
        if (!fill(remainingMs(deadline)))
            return false;
    }
}

bool LoopbackClient::readFrame(std::vector<uint8_t> &frame, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Frames start and end with 0xC0; skip anything before the opening one.
        size_t start = 0;
        while (start < m_pending.size() && m_pending[start] != 0xC0)
            ++start;
        m_pending.erase(m_pending.begin(), m_pending.begin() + long(start));
        // Starts behind the opening byte. From 01 C0 05 C0 the 01 is dropped and C0 05 C0 is
        // returned; a lone C0 stays pending until its end arrives.
        size_t end = 1;
        while (end < m_pending.size() && m_pending[end] != 0xC0)
            ++end;
        if (!m_pending.empty() && end < m_pending.size()) {
            frame.assign(m_pending.begin(), m_pending.begin() + long(end + 1));
            m_pending.erase(m_pending.begin(), m_pending.begin() + long(end + 1));
            return true;
        }
        if (!fill(remainingMs(deadline)))
            return false;
    }
}

bool LoopbackClient::waitClosed(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_eof) {
        // fill() also returns false at end of stream, so m_eof has to be looked at again before
        // this counts as a timeout. Data received while waiting is thrown away.
        if (!fill(remainingMs(deadline)) && !m_eof)
            return false;
        m_pending.clear();
    }
    return true;
}

int LoopbackClient::freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Binding to port 0 lets the system choose a free port; getsockname() then writes the chosen
    // one into the address.
    sockaddr_in address = loopback(0);
    bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}
