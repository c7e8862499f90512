#pragma once

#include <QtGlobal>

// Tells whether a given process holds a listening TCP socket on a port, from
// the kernel's socket tables (/proc/net/tcp, /proc/net/tcp6) and the
// process's open files. Nothing connects to the port, so the process under
// watch sees no client come and go.
class ListeningPortProbe
{
public:
    static bool processListens(qint64 pid, quint16 port);

    // Whether this system offers the tables the probe reads.
    static bool isAvailable();
};
