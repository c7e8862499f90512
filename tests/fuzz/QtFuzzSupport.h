// What the fuzz targets that drive Qt classes share: one application
// object for the whole run, a scratch folder, the input as a QByteArray,
// and the check that turns a broken promise into a crash.

#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Settings, translations and file names want an application object; the
// fuzzer's arguments are not Qt's business, so it gets a name only.
inline void startQtApplication(const char *name)
{
    static int argc = 1;
    static char *argv[] = {const_cast<char *>(name), nullptr};
    static QCoreApplication *application = new QCoreApplication(argc, argv);
    (void)application;
}

// Where a target that writes files keeps them: memory when the system has
// a memory file system, since saved files are synced to disk.
inline QString scratchFolderTemplate(const char *name)
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString folder = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("-XXXXXX");
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

// The fuzzer reports a broken promise of the code under test as a crash.
inline void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace fuzz

#ifdef ZORV_FUZZ_QT_JSON
#include <QJsonDocument>

#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>

// Qt 5.15's JSON reader leaks the values of a duplicated key that holds an
// array or an object ({"a":[1],"a":[]}); that is Qt's to mend, not the
// readers'. Every reader in this program reaches Qt's through this
// definition (the linker prefers it to the library's), which leaves what Qt
// allocates while it parses out of the leak check; everything the readers
// allocate is checked. (Telling Qt's leak apart by where it was allocated
// needs the slow unwinder on every allocation, which made some inputs take
// seconds, and a document nested deeper than the recorded stack was still
// reported.)
QJsonDocument QJsonDocument::fromJson(const QByteArray &json, QJsonParseError *error)
{
    using Parse = QJsonDocument (*)(const QByteArray &, QJsonParseError *);
    static const Parse qtParse =
        reinterpret_cast<Parse>(dlsym(RTLD_NEXT, "_ZN13QJsonDocument8fromJsonERK10QByteArrayP15QJsonParseError"));
    if (!qtParse)
        __builtin_trap();
    __lsan_disable();
    QJsonDocument document = qtParse(json, error);
    __lsan_enable();
    return document;
}
#endif
