/*
 * Opens files for reading after making sure they are regular files. Both read and isReadable go
 * through open, which opens a descriptor without blocking, checks its type and then hands it to
 * the QFile.
 */
#include "RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool RegularFile::open(QFile &file, QString *errorText)
{
    const QByteArray path = QFile::encodeName(file.fileName());
    if (path.isEmpty()) {
        *errorText = QString::fromLocal8Bit(std::strerror(ENOENT));
        return false;
    }
    // Without O_NONBLOCK the open of a FIFO itself would wait for a writer.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *errorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Asks about the open descriptor, not the path, so the answer holds for the very file that
    // will be read.
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        *errorText = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        *errorText = S_ISDIR(status.st_mode) ? tr("it is a folder") : tr("it is not a regular file");
        ::close(fd);
        return false;
    }
    // The flag was needed only for the open, so later reads get an ordinary blocking descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile closes the descriptor once this succeeds; until then each
    // failure path must close it.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *errorText = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

bool RegularFile::read(const QString &path, QByteArray *bytes, QString *errorText)
{
    QFile file(path);
    if (!open(file, errorText))
        return false;
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *errorText = file.errorString();
        return false;
    }
    return true;
}

bool RegularFile::isReadable(const QString &path, QString *errorText)
{
    QFile file(path);
    // open writes its reason without a null check, so a local string takes it when errorText is
    // left out.
    QString reason;
    const bool ok = open(file, &reason);
    if (errorText)
        *errorText = reason;
    return ok;
}
