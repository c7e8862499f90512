#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A test client on 127.0.0.1 with bounded waits.
class LoopbackClient
{
public:
    LoopbackClient() = default;
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient &) = delete;
    LoopbackClient &operator=(const LoopbackClient &) = delete;

    // Retries until the port accepts or timeoutMs passed.
    bool connectTo(int port, int timeoutMs = 5000);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    bool send(const std::vector<uint8_t> &bytes);
    bool send(const std::string &text);

    // Reads what arrives within timeoutMs (at least one byte unless it times out).
    std::vector<uint8_t> readSome(int timeoutMs);
    // Reads until `count` bytes arrived or timeoutMs passed.
    std::vector<uint8_t> readExactly(size_t count, int timeoutMs);
    // Reads up to and including the next '\n' (bytes kept between calls).
    bool readLine(std::string &line, int timeoutMs);
    // Reads one SLIP frame, both END bytes included.
    bool readFrame(std::vector<uint8_t> &frame, int timeoutMs);
    // True when the server closed the connection within timeoutMs.
    bool waitClosed(int timeoutMs);

    // A port that was free a moment ago.
    static int freePort();

private:
    bool fill(int timeoutMs);

    int m_fd = -1;
    std::vector<uint8_t> m_pending;
    bool m_eof = false;
};
