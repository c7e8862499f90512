#include "ConsoleInput.h"

#include "ConsoleEvents.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

ConsoleInput::ConsoleInput(int fd) : m_fd(fd)
{
}

bool ConsoleInput::readLine(std::string &line)
{
    line.clear();
    bool any = false;
    for (;;) {
        // The wait is a poll: a console event ends it with EINTR (a read
        // would be restarted).
        pollfd input{m_fd, POLLIN, 0};
        const int ready = ::poll(&input, 1, -1);
        char byte;
        const ssize_t count = ready < 0 ? -1 : ::read(m_fd, &byte, 1);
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
