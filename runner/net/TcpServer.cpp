/*
 * Serves one client at a time from a single global state, with all progress made inside the calls
 * of a serving loop. After start and accept, each receive call first flushes queued output, then
 * reads input and hands it to the consumer. Sending tries the socket first and queues the
 * remainder, so bytes keep their order. A failed client socket, a stall or a full queue ends in
 * closeClient, which empties both buffers but leaves the listening socket open for the next
 * client.
 */
#include "TcpServer.h"

#include "NetLog.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct TcpServer {
    int listening = -1;
    int client = -1;
    uint8_t buffer[TCP_RECEIVE_BUFFER] = {};
    int count = 0;
    // Set when the last consumer call used input while more stayed buffered:
    // the rest is handed over again before waiting for the socket.
    bool pending = false;
    // Output the client's socket has not taken yet: bytes from `outFirst`
    // to `outEnd`.
    uint8_t output[TCP_OUTPUT_QUEUE] = {};
    // The waiting bytes are contiguous, with outFirst <= outEnd <= TCP_OUTPUT_QUEUE.
    size_t outFirst = 0;
    size_t outEnd = 0;
    // When the client last took output (or output began to wait).
    std::chrono::steady_clock::time_point lastTaken;
    int stallLimitMs = TCP_STALL_LIMIT_MS;

    size_t waiting() const { return outEnd - outFirst; }
    // Counts the space already freed before outFirst too, so appending may first have to move the
    // waiting bytes to the front.
    size_t room() const { return TCP_OUTPUT_QUEUE - waiting(); }

    ~TcpServer() { tcp_server_close(); }
};

TcpServer g_server;

// Forgets input and output along with the socket, so the next client never sees leftovers. It may
// run inside a consumer call, when a send fails there.
void closeClient()
{
    if (g_server.client >= 0)
        close(g_server.client);
    g_server.client = -1;
    g_server.count = 0;
    g_server.pending = false;
    g_server.outFirst = g_server.outEnd = 0;
}

// Hands the socket what it takes now. False when the socket failed (the
// client is dropped then).
bool flushOutput()
{
    while (g_server.client >= 0 && g_server.waiting() > 0) {
        const ssize_t sent = send(g_server.client, g_server.output + g_server.outFirst, g_server.waiting(),
                                  MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        // Something was waiting, so a result of 0 is treated as a broken connection and logged as
        // EPIPE.
        if (sent <= 0) {
            log_printf(LOG_NET_ERROR, "client transmit error (%d)", sent == 0 ? EPIPE : errno);
            closeClient();
            return false;
        }
        g_server.outFirst += size_t(sent);
        g_server.lastTaken = std::chrono::steady_clock::now();
    }
    // Rewinding an empty queue makes the whole array usable again without a move.
    if (g_server.waiting() == 0)
        g_server.outFirst = g_server.outEnd = 0;
    return true;
}

// Drops a client that has taken nothing of the waiting output for too long.
bool dropStalledClient()
{
    if (g_server.client < 0 || g_server.waiting() == 0)
        return false;
    // Each successful flush renews lastTaken, so a slow client that keeps taking a little is kept;
    // only a full limit without progress counts.
    const auto idle = std::chrono::steady_clock::now() - g_server.lastTaken;
    if (idle < std::chrono::milliseconds(g_server.stallLimitMs))
        return false;
    log_printf(LOG_NET_ERROR, "client took no data for %d ms - dropped", g_server.stallLimitMs);
    closeClient();
    return true;
}

bool setNonBlocking(int fd)
{
    // The present flags are read first so that adding O_NONBLOCK keeps the others.
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// ReadyError is -1, which has all bits set, so callers must compare with it before testing the
// ReadyRead or ReadyWrite bits.
enum Ready { ReadyNone = 0, ReadyRead = 1, ReadyWrite = 2, ReadyError = -1 };

// Waits until fd is readable (when `read`) or writable (when `write`).
// ReadyRead and ReadyWrite combined, ReadyNone on timeout (a signal counts
// as one), ReadyError on an error.
int waitReady(int fd, bool read, bool write, int timeoutMs)
{
    fd_set readSet;
    fd_set writeSet;
    FD_ZERO(&readSet);
    FD_ZERO(&writeSet);
    if (read)
        FD_SET(fd, &readSet);
    if (write)
        FD_SET(fd, &writeSet);
    // Split into seconds and microseconds: 2500 ms becomes 2 s and 500000 us.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    const int ready = select(fd + 1, &readSet, &writeSet, nullptr, &timeout);
    if (ready < 0 && errno == EINTR)
        return ReadyNone;
    if (ready < 0)
        return ReadyError;
    return (FD_ISSET(fd, &readSet) ? ReadyRead : 0) | (FD_ISSET(fd, &writeSet) ? ReadyWrite : 0);
}

int waitReadable(int fd, int timeoutMs)
{
    return waitReady(fd, true, false, timeoutMs);
}

} // namespace

bool tcp_server_start(int port)
{
    if (g_server.listening >= 0) {
        log_printf(LOG_NET_WARNING, "socket already created");
        return false;
    }
    const int fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (fd < 0) {
        log_printf(LOG_NET_ERROR, "socket creation error");
        return false;
    }
    // Stored before the remaining steps, so tcp_server_close releases the descriptor even when one
    // of them fails.
    g_server.listening = fd;
    log_printf(LOG_NET_NOTE, "socket created");

    const int yes = 1;
    // Lets a restarted server bind its port while old connections still linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);

    // Only this machine may reach the emulated device.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 would make the system pick a free port, so it is refused as EINVAL; 65536 is refused
    // too, since it becomes 0 in 16 bits.
    if (uint16_t(port) == 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        log_printf(LOG_NET_ERROR, "socket bind ::%d failed (%d)", port, uint16_t(port) == 0 ? EINVAL : errno);
        return false;
    }
    log_printf(LOG_NET_NOTE, "bound to ::%d", port);
    if (listen(fd, 1) != 0) {
        log_printf(LOG_NET_ERROR, "socket listen ::%d failed (%d)", port, errno);
        return false;
    }
    log_printf(LOG_NET_NOTE, "listening at ::%d", port);
    // A peer can vanish between select and accept; on a blocking socket that accept would then
    // hang the serving loop.
    if (!setNonBlocking(fd)) {
        log_printf(LOG_NET_ERROR, "socket flags set error (%d)", errno);
        return false;
    }
    log_printf(LOG_NET_NOTE, "waiting for connection");
    return true;
}

bool tcp_server_accept()
{
    if (g_server.listening < 0) {
        log_printf(LOG_NET_WARNING, "cannot accept - invalid socket");
        return false;
    }
    const int ready = waitReadable(g_server.listening, 1000);
    if (ready < 0) {
        log_printf(LOG_NET_ERROR, "server select error %d", errno);
        return false;
    }
    if (ready == 0)
        return true;
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    const int fd = accept(g_server.listening, reinterpret_cast<sockaddr *>(&peer), &peerLength);
    if (fd < 0) {
        // The peer may have gone between the wait and the accept: no client yet.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED || errno == EINTR)
            return true;
        log_printf(LOG_NET_ERROR, "socket accept failed (%d)", errno);
        return false;
    }
    // A client that stops reading must never block the g_server.
    setNonBlocking(fd);
    // A new connection replaces the present client, and its buffers must be emptied before the new
    // descriptor is stored.
    closeClient();
    g_server.client = fd;
    char text[INET_ADDRSTRLEN] = "localhost";
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    log_printf(LOG_NET_NOTE, "client %s:%d connected (as %u)", text, ntohs(peer.sin_port), unsigned(fd));
    return true;
}

bool tcp_server_receive(tcp_consumer_t consumer, bool idle)
{
    return tcp_server_receive_wait(consumer, idle ? 2000 : 10);
}

bool tcp_server_receive_wait(tcp_consumer_t consumer, int timeoutMs)
{
    if (g_server.client < 0)
        return false;
    if (!flushOutput() || dropStalledClient())
        return false;
    // Input is taken only while its replies fit behind the waiting output;
    // until then it waits in the socket, and the client with it.
    const bool replyRoom = g_server.room() >= TCP_REPLY_ROOM;
    // Buffered input cannot be handed over yet, so this waits only for the client to take output;
    // a later call delivers the input once there is room.
    if (g_server.pending && !replyRoom) {
        const int ready = waitReady(g_server.client, false, true, timeoutMs);
        if (ready == ReadyError) {
            log_printf(LOG_NET_ERROR, "client failed with error %d", errno);
            closeClient();
            return false;
        }
        return flushOutput() && !dropStalledClient();
    }
    // Input left over from the last call skips both the wait and the read, as it can be consumed
    // at once.
    if (!g_server.pending) {
        const bool outputWaits = g_server.waiting() > 0;
        // Without reply room the queue cannot be empty, so at least one direction is always waited
        // for.
        const int ready = waitReady(g_server.client, replyRoom, outputWaits, timeoutMs);
        if (ready == ReadyError) {
            log_printf(LOG_NET_ERROR, "client failed with error %d", errno);
            closeClient();
            return false;
        }
        if ((ready & ReadyWrite) && !flushOutput())
            return false;
        if (!(ready & ReadyRead))
            return !dropStalledClient();
        // Reached when the consumer used nothing of a full buffer: no further byte fits, so the
        // request could never be completed.
        if (g_server.count >= int(TCP_RECEIVE_BUFFER)) {
            log_printf(LOG_NET_ERROR, "client receive error (%d) - receive buffer full", ENOBUFS);
            closeClient();
            return false;
        }
        const ssize_t got = recv(g_server.client, g_server.buffer + g_server.count,
                                 TCP_RECEIVE_BUFFER - size_t(g_server.count), 0);
        // A result of 0 means that the peer closed the connection; it is logged as error 0.
        if (got <= 0) {
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                return true;
            log_printf(LOG_NET_ERROR, "client receive error (%d)", got == 0 ? 0 : errno);
            closeClient();
            return false;
        }
        log_printf(LOG_NET_NOTE, "client %d received %d", g_server.client, int(got));
        g_server.count += int(got);
    }
    // Set again below only if the consumer used some bytes and left others. If it used none, it
    // needs more input, and calling it again with the same bytes would spin.
    g_server.pending = false;
    int used = consumer ? consumer(g_server.buffer, g_server.count) : g_server.count;
    // The consumer may have lost the client while replying, which sets count to 0; a returned 40
    // then becomes 0 and nothing is moved.
    if (used > g_server.count)
        used = g_server.count;
    if (used > 0) {
        std::memmove(g_server.buffer, g_server.buffer + used, size_t(g_server.count - used));
        g_server.count -= used;
        g_server.pending = g_server.count > 0;
    }
    return true;
}

bool tcp_server_send(const uint8_t *bytes, size_t count)
{
    if (g_server.client < 0) {
        log_printf(LOG_NET_ERROR, "cannot write - client not connected");
        return false;
    }
    // Behind output that waits, in order; the rest waits whole, never cut.
    if (!flushOutput())
        return false;
    size_t sent = 0;
    // Direct sending is allowed only with an empty queue; otherwise the new bytes would overtake
    // the waiting ones.
    if (g_server.waiting() == 0) {
        ssize_t taken;
        do
            taken = send(g_server.client, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        while (taken < 0 && errno == EINTR);
        if (taken < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            log_printf(LOG_NET_ERROR, "client transmit error (%d)", errno);
            closeClient();
            return false;
        }
        sent = taken > 0 ? size_t(taken) : 0;
    }
    // If the socket takes 100 of 300 bytes, the other 200 are queued.
    const size_t rest = count - sent;
    if (rest > 0) {
        // Part of the message may already be out, so dropping the client is the only way not to
        // leave it with a cut message.
        if (rest > g_server.room()) {
            log_printf(LOG_NET_ERROR, "client transmit error (%d) - output queue full", ENOBUFS);
            closeClient();
            return false;
        }
        // The stall time starts when output begins to wait; otherwise an earlier quiet period
        // would count against the client.
        if (g_server.waiting() == 0)
            g_server.lastTaken = std::chrono::steady_clock::now();
        // With outFirst 200000, outEnd 262000 and 1000 new bytes, the end would pass 262144;
        // moving the 62000 waiting bytes to the front lets the new ones end at 63000.
        if (g_server.outEnd + rest > TCP_OUTPUT_QUEUE) {
            std::memmove(g_server.output, g_server.output + g_server.outFirst, g_server.waiting());
            g_server.outEnd -= g_server.outFirst;
            g_server.outFirst = 0;
        }
        std::memcpy(g_server.output + g_server.outEnd, bytes + sent, rest);
        g_server.outEnd += rest;
    }
    log_printf(LOG_NET_NOTE, "written %d to client", int(count));
    return true;
}

bool tcp_server_printf(const char *format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0)
        return false;
    // vsnprintf returns the untruncated length, so a text of 1500 characters is sent as its first
    // 1023.
    if (length > int(sizeof text) - 1)
        length = int(sizeof text) - 1;
    return tcp_server_send(reinterpret_cast<const uint8_t *>(text), size_t(length));
}

void tcp_server_close()
{
    closeClient();
    if (g_server.listening >= 0)
        close(g_server.listening);
    g_server.listening = -1;
}

bool tcp_server_listening() { return g_server.listening >= 0; }
bool tcp_server_has_client() { return g_server.client >= 0; }
void tcp_server_drop_client() { closeClient(); }
int tcp_server_buffered() { return g_server.count; }
size_t tcp_server_output_pending() { return g_server.client >= 0 ? g_server.waiting() : 0; }
void tcp_server_set_stall_limit(int ms) { g_server.stallLimitMs = ms; }

bool tcp_server_finish_output(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (g_server.client >= 0 && g_server.waiting() > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Running out of time leaves the client connected and its output queued.
        if (left.count() <= 0)
            return false;
        // Waits at most 100 ms at a time, so the stall limit is also checked during a long
        // timeout.
        const int ready = waitReady(g_server.client, false, true, int(std::min<long long>(left.count(), 100)));
        if (ready == ReadyError) {
            log_printf(LOG_NET_ERROR, "client failed with error %d", errno);
            closeClient();
            return false;
        }
        if (!flushOutput() || dropStalledClient())
            return false;
    }
    // Also true when there was no client to begin with, because closeClient empties the queue.
    return g_server.waiting() == 0;
}
