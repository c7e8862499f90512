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
// Qt 5.15's JSON reader leaks the values of a duplicated key that holds an
// array or an object ({"a":[1],"a":[]}); that is Qt's to mend, not the
// readers'. Every other allocation is still checked for leaks. Qt is built
// without frame pointers, so only the slow unwinder sees where an
// allocation came from.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:QJsonDocument::fromJson\n";
}

extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
#endif
