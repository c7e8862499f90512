/*
 * Drives the TCP server from one thread that plays both the server's loop and a loopback client.
 * The server's state is process-wide, so the fixture starts it on a free port and closes it around
 * each test. Received bytes go through takeLine, which records whole lines in g_seen and counts
 * its calls. The bounded helpers repeat accept and receive until the expected state is reached,
 * because one call may return before the data has arrived.
 */
#include "LoopbackClient.h"
#include "TcpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The consumer is a plain function, so what it saw is kept here; SetUp resets both.
std::string g_seen;
int g_calls = 0;

// Takes one line per call, as the debug server does.
int takeLine(const uint8_t *bytes, int count)
{
    ++g_calls;
    for (int i = 0; i < count; ++i) {
        if (bytes[i] == '\n') {
            g_seen.append(reinterpret_cast<const char *>(bytes), size_t(i + 1));
            return i + 1;
        }
    }
    // Taking 0 bytes leaves an unfinished line in the server's buffer until more input arrives.
    return 0;
}

// Accepts until the client shows up (bounded).
bool acceptClient()
{
    for (int i = 0; i < 5 && !tcp_server_has_client(); ++i)
        if (!tcp_server_accept())
            return false;
    return tcp_server_has_client();
}

// Receives until the consumer saw `text` (bounded).
bool receiveUntil(const std::string &text)
{
    for (int i = 0; i < 50 && g_seen.find(text) == std::string::npos; ++i)
        if (!tcp_server_receive(takeLine, false))
            return false;
    return g_seen.find(text) != std::string::npos;
}

class TcpServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_seen.clear();
        g_calls = 0;
        m_port = LoopbackClient::freePort();
        ASSERT_TRUE(tcp_server_start(m_port));
    }
    void TearDown() override
    {
        tcp_server_close();
        // One test shortens the stall limit; putting the default back keeps that from reaching the
        // tests after it.
        tcp_server_set_stall_limit(TCP_STALL_LIMIT_MS);
    }
    int m_port = 0;
};

} // namespace

TEST_F(TcpServerTest, TimeoutCallsNoConsumerAndAcceptWithoutClientSucceeds)
{
    EXPECT_FALSE(tcp_server_receive(takeLine, false));  // no client
    EXPECT_TRUE(tcp_server_accept());                   // 1 s without a client
    EXPECT_FALSE(tcp_server_has_client());
    LoopbackClient client;
    ASSERT_TRUE(client.connectTo(m_port));
    ASSERT_TRUE(acceptClient());
    // With a client that sends nothing, a receive that times out still returns true; false means a
    // missing or dropped client.
    EXPECT_TRUE(tcp_server_receive(takeLine, false));
    EXPECT_EQ(g_calls, 0);
}

TEST_F(TcpServerTest, BufferedLinesAreHandedOverWithoutNewInput)
{
    LoopbackClient client;
    ASSERT_TRUE(client.connectTo(m_port));
    ASSERT_TRUE(acceptClient());
    ASSERT_TRUE(client.send(std::string("one\ntwo\nthr")));
    ASSERT_TRUE(receiveUntil("one\n"));
    // The second line is already buffered: no wait for the socket.
    ASSERT_TRUE(tcp_server_receive(takeLine, true));
    EXPECT_EQ(g_seen, "one\ntwo\n");
    EXPECT_EQ(tcp_server_buffered(), 3);
}

TEST_F(TcpServerTest, PeerCloseDropsClientAndNextClientStartsClean)
{
    {
        // The inner scope ends the first client's lifetime while 9 bytes of an unfinished line
        // wait in the buffer.
        LoopbackClient first;
        ASSERT_TRUE(first.connectTo(m_port));
        ASSERT_TRUE(acceptClient());
        ASSERT_TRUE(first.send(std::string("half a li")));
        ASSERT_TRUE(tcp_server_receive(takeLine, false));
        ASSERT_EQ(tcp_server_buffered(), 9);
    }
    bool dropped = false;
    // The close is noticed by a receive call, which then returns false; that may take more than
    // one call.
    for (int i = 0; i < 50 && !dropped; ++i)
        dropped = !tcp_server_receive(takeLine, false);
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(tcp_server_has_client());

    LoopbackClient second;
    ASSERT_TRUE(second.connectTo(m_port));
    ASSERT_TRUE(acceptClient());
    EXPECT_EQ(tcp_server_buffered(), 0);
    ASSERT_TRUE(second.send(std::string("ne\nfresh\n")));
    ASSERT_TRUE(receiveUntil("fresh\n"));
    // Had the old bytes stayed in the buffer, the first line would read "half a line".
    EXPECT_EQ(g_seen, "ne\nfresh\n");
}

TEST_F(TcpServerTest, FullBufferWithoutLineDropsClient)
{
    LoopbackClient client;
    ASSERT_TRUE(client.connectTo(m_port));
    ASSERT_TRUE(acceptClient());
    // takeLine finds no line feed and takes nothing, so the server's buffer fills up with no way
    // to make room.
    ASSERT_TRUE(client.send(std::string(5000, 'x')));
    bool dropped = false;
    for (int i = 0; i < 50 && !dropped; ++i)
        dropped = !tcp_server_receive(takeLine, false);
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(client.waitClosed(2000));
}

// Sends numbered records to a client that does not read until output waits
// in the server's queue. The system takes a few MB first.
bool fillUntilOutputWaits(std::string &sent)
{
    // The loop bound caps the attempt at 1000000 records of 100 bytes, about 100 MB, should the
    // system keep taking data.
    for (int i = 0; i < 1000000 && tcp_server_output_pending() == 0; ++i) {
        // 99 zero-padded digits and a line feed make 100 bytes, plus the terminating zero, which
        // is not sent. The running number makes lost or swapped records visible.
        char record[101];
        std::snprintf(record, sizeof record, "%099d\n", i);
        sent += record;
        if (!tcp_server_send(reinterpret_cast<const uint8_t *>(record), 100))
            return false;
    }
    return tcp_server_output_pending() > 0;
}

// A client that does not read for a while gets every byte, whole and in
// order, once it reads; meanwhile its requests are still taken.
TEST_F(TcpServerTest, ASlowClientGetsEverySentByteInOrder)
{
    LoopbackClient client;
    ASSERT_TRUE(client.connectTo(m_port));
    ASSERT_TRUE(acceptClient());
    std::string sent;
    ASSERT_TRUE(fillUntilOutputWaits(sent));
    // These lines are sent while older output still waits, so they have to queue behind it to
    // arrive in order.
    for (int i = 0; i < 50; ++i) {
        const std::string more = "queued " + std::to_string(i) + "\n";
        sent += more;
        ASSERT_TRUE(tcp_server_send(reinterpret_cast<const uint8_t *>(more.data()), more.size()));
    }
    ASSERT_TRUE(client.send(std::string("a request\n")));
    ASSERT_TRUE(receiveUntil("a request\n"));
    EXPECT_TRUE(tcp_server_has_client());

    std::string received;
    // Server and client share this thread, so each round first lets the server pass on queued
    // output and then lets the client read some of it.
    for (int i = 0; i < 5000 && received.size() < sent.size(); ++i) {
        ASSERT_TRUE(tcp_server_receive_wait(takeLine, 0));
        const std::vector<uint8_t> bytes = client.readExactly(sent.size() - received.size(), 10);
        received.append(bytes.begin(), bytes.end());
    }
    EXPECT_EQ(received.size(), sent.size());
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
    EXPECT_TRUE(received == sent);
    EXPECT_EQ(tcp_server_output_pending(), 0u);
    EXPECT_TRUE(tcp_server_has_client());
}

// A client that takes nothing of the waiting output is dropped once the
// stall limit has passed since it last took something, not before, while
// output keeps coming as a running script's does.
TEST_F(TcpServerTest, AClientThatTakesNothingIsDroppedAfterTheStallLimit)
{
    constexpr int limitMs = 300;
    tcp_server_set_stall_limit(limitMs);
    LoopbackClient client;
    ASSERT_TRUE(client.connectTo(m_port));
    ASSERT_TRUE(acceptClient());
    std::string sent;
    ASSERT_TRUE(fillUntilOutputWaits(sent));
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastTaken = Clock::now();
    bool dropped = false;
    const std::string record(100, 'r');
    for (int i = 0; i < 6000 && !dropped; ++i) {
        // Topping the queue up to 64 KiB keeps output waiting in each round, so the test also
        // shows that new output does not put off the drop.
        while (tcp_server_output_pending() < 64 * 1024)
            ASSERT_TRUE(tcp_server_send(reinterpret_cast<const uint8_t *>(record.data()), record.size()));
        const size_t before = tcp_server_output_pending();
        dropped = !tcp_server_receive(takeLine, false);
        // A shorter queue means the connection took some bytes, which can happen without the
        // client reading while system buffers have room. The stall time is then measured afresh.
        if (!dropped && tcp_server_output_pending() < before)
            lastTaken = Clock::now();
    }
    EXPECT_TRUE(dropped);
    EXPECT_GE(Clock::now() - lastTaken, std::chrono::milliseconds(limitMs));
    EXPECT_FALSE(tcp_server_has_client());
    EXPECT_FALSE(tcp_server_send(reinterpret_cast<const uint8_t *>("z"), 1));
    EXPECT_TRUE(client.waitClosed(2000));
}

TEST_F(TcpServerTest, SecondStartAndBusyPortFail)
{
    EXPECT_FALSE(tcp_server_start(m_port));
    // Closing the server frees the port, which the bind below needs.
    tcp_server_close();
    // Another listener holds the port now.
    const int other = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(m_port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(other, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(other, 1), 0);
    // This start fails because another socket holds the port; the one at the top failed because
    // the server was already running.
    EXPECT_FALSE(tcp_server_start(m_port));
    tcp_server_close();
    // Port 0, with which a bind would let the system pick a port, is refused.
    EXPECT_FALSE(tcp_server_start(0));
    tcp_server_close();
    close(other);
}

TEST_F(TcpServerTest, PrintfSendsFormattedText)
{
    LoopbackClient client;
    ASSERT_TRUE(client.connectTo(m_port));
    ASSERT_TRUE(acceptClient());
    // The values are printed in lower-case hex without padding, and the line feed ends the line
    // that readLine returns without it.
    ASSERT_TRUE(tcp_server_printf("Q0x%x,0x%x\n", 0x2au, 0x900u));
    std::string line;
    ASSERT_TRUE(client.readLine(line, 2000));
    EXPECT_EQ(line, "Q0x2a,0x900\n");
}
