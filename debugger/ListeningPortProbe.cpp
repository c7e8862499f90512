/*
 * Finds a listener in two steps: it gathers the inodes of sockets listening on the port, then
 * looks for one of them among the process's open descriptors. The tables cover sockets of other
 * processes too, so a match on the port alone proves nothing about this process. A table that
 * cannot be opened adds no inodes.
 */
#include "ListeningPortProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <unistd.h>

namespace {

// The kernel's number for TCP_LISTEN, printed in hexadecimal in the table.
constexpr int ListenState = 0x0A;

// Socket inodes of the sockets listening on the port, from one table of the
// form "sl local_address rem_address st tx_queue:rx_queue tr:tm->when
// retrnsmt uid timeout inode ...", addresses as "HEXADDR:HEXPORT".
void collectListeners(const QString &table, quint16 port, QSet<QByteArray> &inodes)
{
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly))
        return;
    file.readLine(); // the heading
    while (!file.atEnd()) {
        // simplified() folds the padding into single spaces, which keeps the column indexes below
        // fixed.
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() < 10)
            continue;
        const QByteArray &local = fields.at(1);
        const int colon = local.lastIndexOf(':');
        bool portOk = false;
        bool stateOk = false;
        // The port is in hexadecimal: "0100007F:1F90" gives 0x1F90, port 8080.
        if (colon < 0 || local.mid(colon + 1).toUInt(&portOk, 16) != port || !portOk)
            continue;
        if (fields.at(3).toInt(&stateOk, 16) != ListenState || !stateOk)
            continue;
        inodes.insert(fields.at(9));
    }
}

} // namespace

bool ListeningPortProbe::processListens(qint64 pid, quint16 port)
{
    if (pid <= 0 || port == 0)
        return false;
    QSet<QByteArray> inodes;
    collectListeners(QStringLiteral("/proc/net/tcp"), port, inodes);
    collectListeners(QStringLiteral("/proc/net/tcp6"), port, inodes);
    if (inodes.isEmpty())
        return false;

    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // QDir::System is needed because a socket's link points to no existing file, and QDir lists
    // such broken links only with that flag.
    const QStringList entries = fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        char target[64];
        const ssize_t length = ::readlink(QFile::encodeName(fds.filePath(entry)).constData(), target, sizeof target);
        // readlink() adds no terminator and cuts long targets silently, so a full buffer counts as
        // unusable.
        if (length <= 0 || length >= ssize_t(sizeof target))
            continue;
        // A socket's link reads "socket:[inode]".
        const QByteArray link(target, int(length));
        // Drops the 8 characters of "socket:[" and the closing bracket: "socket:[12345]" has 14
        // characters, so mid(8, 5) gives "12345".
        if (link.startsWith("socket:[") && link.endsWith(']') && inodes.contains(link.mid(8, link.size() - 9)))
            return true;
    }
    return false;
}

bool ListeningPortProbe::isAvailable()
{
    return QFileInfo::exists(QStringLiteral("/proc/net/tcp"));
}
