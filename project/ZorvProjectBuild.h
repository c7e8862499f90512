#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class ZorvProject;

namespace zorv {
class Bsp;
}

// The Build of a project, free of any window: checks the output location,
// saves the open script through a callback, compiles and links with the
// compiler's build sequence, measures the image against the device limits
// and collects the lines for the log. The project window shows the warning,
// emits the lines and signals the end.
class ZorvProjectBuild
{
    // The texts belong to the project window's translation context.
    Q_DECLARE_TR_FUNCTIONS(ZorvProjectWindow)

public:
    struct Line
    {
        enum Kind { Information, Error };
        Kind kind;
        QString text;
    };

    struct Outcome
    {
        bool ok = false;
        // Text of the "Compiler" warning box, shown before the lines; empty
        // when there is none.
        QString warning;
        QVector<Line> lines;
    };

    struct Limits
    {
        quint32 flash = 0; // script storage of the device; 0 unknown
        quint32 ram = 0;   // RAM of the device; 0 unknown
    };

    // Saves the open script before compiling; false stops the build (the
    // failure has been reported by whoever saved).
    using SaveScript = std::function<bool()>;

    static Outcome run(ZorvProject *project, const zorv::Bsp *bsp, Limits limits, const SaveScript &saveScript);

    // The image without its symbol and debug sections: cut after the code
    // section, or after the data pool when one follows it.
    static QByteArray uploadImage(const QByteArray &image);

    // The source files the image's debug section names, as it names them
    // (relative to the main script); none when it has no such section. A
    // damaged image gives the names read before the damage.
    static QStringList debugFiles(const QByteArray &image);
    // The texts of those files in `project`'s folder, read now; a file that
    // cannot be read is left out.
    static QHash<QString, QByteArray> sourcesOf(const ZorvProject &project, const QByteArray &image);

    // The size line of a successful build.
    static QString sizeSummary(quint32 text, quint32 data, quint32 bss, quint32 size, Limits limits);
};
