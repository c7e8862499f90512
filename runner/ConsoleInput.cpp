#include "ConsoleInput.h"

#include "ConsoleEvents.h"

#include <cerrno>
#include <unistd.h>

ConsoleInput::ConsoleInput(int fd) : m_fd(fd)
{
}

bool ConsoleInput::readLine(std::string &line)
{
    line.clear();
    bool any = false;
    for (;;) {
        char byte;
        const ssize_t count = ::read(m_fd, &byte, 1);
        if (count == 1) {
            any = true;
            if (byte == '\n')
                return true;
            line += byte;
            continue;
        }
        if (count < 0 && errno == EINTR) {
            // Ctrl+C or Ctrl+Break at the prompt changes nothing: the prompt
            // is already there. A close event ends the console.
            if (console_take() & CONSOLE_CLOSE)
                return false;
            continue;
        }
        return any; // end of input: a last line without line feed still counts
    }
}
