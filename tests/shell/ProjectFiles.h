#pragma once

// The shell tests' files on disk: written as a user's folder holds them and
// read back byte for byte, and the "files" entries of a project file.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Writes `bytes` to `path`, making its folder first.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The file's bytes, or "<unreadable>".
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A "files" entry of a project file for a file in the project folder.
inline QJsonObject fileEntry(const QString &name, bool main = false)
{
    return QJsonObject{{"name", name}, {"path", ""}, {"flags", main ? QJsonArray{"main"} : QJsonArray()}};
}
