#pragma once

#include <string>

// Lines from the console's standard input. Bytes are read one at a time, so
// nothing is held back from whoever reads the descriptor next. A signal
// that interrupts the wait does not end the input; a close event does.
class ConsoleInput {
public:
    explicit ConsoleInput(int fd);

    // The next line without its line feed; false at the end of the input
    // (or a read error, or a close event while waiting) with no bytes left.
    bool readLine(std::string &line);

private:
    int m_fd;
};
