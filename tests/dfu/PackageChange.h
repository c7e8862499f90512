#pragma once

// A package file that changes on disk once the update window has checked
// it, for the window tests.
#include "DialogRecorder.h"
#include "HIDDfu.h"
#include "PackageBuilder.h"

#include <QMessageBox>
#include <QSaveFile>
#include <QTest>
#include <QWidget>

// Ways a package file changes on disk once the updater has checked it: a
// copy that truncates it, a build that rewrites it in place with another
// image of the same size or appends to it, one that replaces it by renaming
// a new file over it.
enum class PackageChange { Truncated, RewrittenInPlace, Grown, RenamedOver };

struct NamedPackageChange
{
    const char *name;
    PackageChange change;
};
inline constexpr NamedPackageChange PackageChanges[] = {
    {"truncated to half", PackageChange::Truncated},
    {"rewritten in place", PackageChange::RewrittenInPlace},
    {"grown", PackageChange::Grown},
    {"renamed over", PackageChange::RenamedOver},
};

// The other image such a change brings: the same length, no byte alike.
inline QByteArray otherImage(const QByteArray &image)
{
    QByteArray other = image;
    for (char &c : other)
        c = char(~quint8(c));
    return other;
}

// Changes the package at path, whose image is its last imageSize bytes.
inline bool changePackageOnDisk(const QString &path, PackageChange change, const QByteArray &image)
{
    QFile file(path);
    const qint64 size = file.size();
    switch (change) {
    case PackageChange::Truncated:
        return file.resize(size - image.size() / 2);
    case PackageChange::RewrittenInPlace:
        return file.open(QIODevice::ReadWrite) && file.seek(size - image.size()) &&
            file.write(otherImage(image)) == image.size();
    case PackageChange::Grown:
        return file.open(QIODevice::Append) && file.write(otherImage(image)) == image.size();
    case PackageChange::RenamedOver: {
        QFile read(path);
        if (!read.open(QIODevice::ReadOnly))
            return false;
        const QByteArray header = read.read(size - image.size());
        QSaveFile replacement(path); // written beside it, then renamed over it
        return replacement.open(QIODevice::WriteOnly) && replacement.write(header + otherImage(image)) == size &&
            replacement.commit();
    }
    }
    return false;
}

// Drops the package at path on a found window; the file changes once the
// user has said Yes to the question, just before the device is erased and
// written. True when the file was changed and the window shows a result.
inline bool flashChangedOnDisk(HIDDfu *window, DialogRecorder &dialogs, const QString &path, PackageChange change,
                               const QByteArray &image)
{
    dialogs.clear();
    bool changed = false;
    dialogs.answer([&](QDialog *) {
        changed = changePackageOnDisk(path, change, image);
        return int(QMessageBox::Yes);
    });
    QMetaObject::invokeMethod(window, "on_dfuDropArea_changed", Q_ARG(QString, path));
    return QTest::qWaitFor([window] { return window->controlWidget->isEnabled(); }, 30000) && changed;
}
