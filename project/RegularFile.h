#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QString>

// Project files, scripts and board packages are read only when they are
// regular files: opening a FIFO blocks until a writer comes, and reading a
// device may never end, either of which would hang the window for good.
class RegularFile
{
    Q_DECLARE_TR_FUNCTIONS(RegularFile)

public:
    // Opens `file` (named already) for reading. False with the reason in
    // `errorText` when it cannot be opened or is no regular file; the check
    // and the open are one step, so nothing can be swapped in between.
    static bool open(QFile &file, QString *errorText);
    // The whole content of a regular file.
    static bool read(const QString &path, QByteArray *bytes, QString *errorText);
    // True when `path` names a regular file (or a link to one) that can be read.
    static bool isReadable(const QString &path, QString *errorText = nullptr);
};
