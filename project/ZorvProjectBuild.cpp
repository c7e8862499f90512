/*
 * Builds a project into an image file and takes such images apart again. run() settles the checks
 * that can refuse a build before it starts the compiler, captures the compiler's messages, then
 * measures the written file against the device limits. uploadImage() and debugFiles() walk the
 * same layout, a code section followed by tagged sections, the one to cut off the tail and the
 * other to find source names in it. Numbers in the image are read as little-endian.
 */
#include "ZorvProjectBuild.h"

#include "RegularFile.h"
#include "ZorvBuild.h"
#include "ZorvDiagnostics.h"
#include "ZorvProject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <sstream>

namespace {

// The caller must make sure that offset + 1 is inside the array. The quint8 casts keep bytes above
// 0x7F from being sign-extended; 0x34 0x12 gives 0x1234.
quint16 readU16(const QByteArray &data, int offset)
{
    return quint16(quint8(data.at(offset)) | (quint8(data.at(offset + 1)) << 8));
}

// Reads little-endian words and byte strings from [position, end) of an
// image; once a read would pass the end, it and every later read fail.
class SectionReader
{
public:
    // The end is clamped to the image, so a section whose length field runs past the file is
    // readable up to the file's end. The image is held by reference and must outlive the reader.
    SectionReader(const QByteArray &image, qint64 position, qint64 end)
        : m_image(image), m_position(position), m_end(qMin<qint64>(end, image.size()))
    {
    }
    bool failed() const { return m_failed; }
    qint64 position() const { return m_position; }
    quint16 u16() { return quint16(word(2)); }
    quint32 u32() { return word(4); }
    QByteArray take(qint64 length)
    {
        // A reader placed beyond its end has a negative remainder, so even a read of zero bytes
        // fails there.
        if (m_failed || length < 0 || length > m_end - m_position) {
            m_failed = true;
            return QByteArray();
        }
        const QByteArray bytes = m_image.mid(int(m_position), int(length));
        m_position += length;
        return bytes;
    }

private:
    quint32 word(int bytes)
    {
        const QByteArray taken = take(bytes);
        quint32 value = 0;
        // Goes from the last byte to the first, so 0x78 0x56 0x34 0x12 becomes 0x12345678. After a
        // failed take() there are no bytes and the value is 0.
        for (int i = taken.size() - 1; i >= 0; --i)
            value = value << 8 | quint8(taken.at(i));
        return value;
    }

    const QByteArray &m_image;
    qint64 m_position;
    qint64 m_end;
    bool m_failed = false;
};

ZorvProjectBuild::Outcome refused(const QString &warning)
{
    ZorvProjectBuild::Outcome outcome;
    outcome.warning = warning;
    return outcome;
}

// The output is the one file the build may replace or delete. A project file
// comes from anywhere, so its "output" must not name the project file, one
// of its items, or an existing file that is not a compiled image.
QString checkOutput(ZorvProject *project, const QString &outputPath)
{
    const QString canonicalOutput = QFileInfo(outputPath).absoluteFilePath();
    QStringList protectedFiles{project->filePath()};
    for (const QString &item : project->items() + project->miscNames())
        protectedFiles << project->absolutePath(item);
    for (const QString &file : protectedFiles) {
        if (!file.isEmpty() && QFileInfo(file).absoluteFilePath() == canonicalOutput)
            return ZorvProjectBuild::tr("Project output %1 would replace a file of the project").arg(outputPath);
    }
    const QFileInfo existing(outputPath);
    if (existing.exists() && (!existing.isFile() || !zorv::isCompiledImage(outputPath.toStdString())))
        return ZorvProjectBuild::tr("Project output %1 is not a compiled script and will not be replaced").arg(outputPath);
    return QString();
}

void collectDiagnostics(const std::ostringstream &stream, bool ok, QVector<ZorvProjectBuild::Line> &lines)
{
    // The stream is a local of run(), so it is detached before run() returns; a later message
    // would otherwise go to a destroyed object.
    set_compiler_message_stream(nullptr);
    const QStringList parts =
        QString::fromUtf8(stream.str().c_str()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // All lines take one kind from the build's result, so after a failed build even a mere warning
    // is listed as an error.
    for (const QString &part : parts)
        lines.append({ok ? ZorvProjectBuild::Line::Information : ZorvProjectBuild::Line::Error, part});
}

} // namespace

// The ok flag turns true only at the very end, after compiling, linking and both limit checks;
// every earlier return leaves it false.
ZorvProjectBuild::Outcome ZorvProjectBuild::run(ZorvProject *project, const zorv::Bsp *bsp, Limits limits,
                                                const SaveScript &saveScript)
{
    if (!project)
        return refused(tr("No active project"));
    const QString output = project->output();
    if (output.isEmpty())
        return refused(tr("Project output location is not set"));
    const QString outputPath = project->absolutePath(output);
    const QString outputDirectory = QFileInfo(outputPath).absolutePath();
    if (!QFileInfo(outputDirectory).isDir()) {
        // Folders are made for the image only inside the project; a folder
        // elsewhere is the user's to create.
        if (!project->isInsideProject(outputDirectory) || !QDir().mkpath(outputDirectory))
            return refused(tr("Cannot create output directory %1").arg(outputDirectory));
    }
    // Comes before the script is saved and the compiler started, so a refusal leaves the script
    // and the output as they were.
    const QString outputProblem = checkOutput(project, outputPath);
    if (!outputProblem.isEmpty())
        return refused(outputProblem);
    if (saveScript && !saveScript())
        return Outcome();

    zorv::BuildRequest request;
    for (const QString &directory : project->absoluteFiles())
        request.includeDirectories.push_back(directory.toUtf8().toStdString());
    for (const ZorvProject::Define &define : project->defines())
        request.defines.emplace_back(define.first.toUtf8().toStdString(), define.second.toUtf8().toStdString());
    // A missing value counts as "0". Both the string "1" and the number 1 switch optimisation on;
    // JSON true becomes the text "true" and leaves it off.
    const QJsonValue optimize = project->value(QStringLiteral("optimize"));
    request.optimize =
        (optimize.isUndefined() ? QVariant(QStringLiteral("0")) : optimize.toVariant()).toString() == QLatin1String("1");
    request.bsp = bsp;
    request.debug = true;
    request.mainFile = project->mainFilePath().toUtf8().toStdString();
    request.output = outputPath.toUtf8().toStdString();

    compiler_message_colour = 0;
    std::ostringstream diagnostics;
    set_compiler_message_stream(&diagnostics);
    const zorv::BuildResult result = zorv::runBuild(request);

    Outcome outcome;
    if (result.outcome == zorv::BuildResult::OutputFailed)
        outcome.warning = tr("Cannot write to %1").arg(outputPath);
    // This call also detaches the stream, so no return may be added between setting it and this
    // line.
    collectDiagnostics(diagnostics, result.ok(), outcome.lines);
    if (!result.linkError.empty())
        outcome.lines.append({Line::Error, QString::fromUtf8(result.linkError.c_str())});
    if (!result.ok())
        return outcome;

    QFile image(outputPath);
    const QByteArray bytes = image.open(QIODevice::ReadOnly) ? image.readAll() : QByteArray();
    // Only the part that uploadImage() keeps counts against flash, not the length of the file on
    // disk.
    const quint32 size = quint32(uploadImage(bytes).size());
    const quint32 bss = result.bssSize;
    bool fits = true;
    // A size equal to the limit still fits. With 4096 bytes of RAM and a BSS of 4196 the line
    // reports an overflow by 100. The flash check runs even if this one fails, so both problems
    // are listed together.
    if (limits.ram != 0 && bss > limits.ram) {
        outcome.lines.append({Line::Error, tr("Section `.bss' will not fit in region `RAM' (overflowed %1 by %2 bytes)")
                                               .arg(limits.ram)
                                               .arg(bss - limits.ram)});
        fits = false;
    }
    if (limits.flash != 0 && size > limits.flash) {
        outcome.lines.append({Line::Error, tr("Binary file will not fit in region `FLASH' (overflowed %1 by %2 bytes)")
                                               .arg(limits.flash)
                                               .arg(size - limits.flash)});
        fits = false;
    }
    if (!fits)
        return outcome;
    outcome.lines.append({Line::Information, sizeSummary(result.textSize, result.dataSize, bss, size, limits)});
    outcome.ok = true;
    return outcome;
}

QString ZorvProjectBuild::sizeSummary(quint32 text, quint32 data, quint32 bss, quint32 size, Limits limits)
{
    QString summary = tr("Compilation finished") + QStringLiteral(". ");
    summary += tr("Text %1 / Data %2 / ").arg(text).arg(data);
    summary += limits.ram != 0 ? tr("BSS %1 (of %2) bytes").arg(bss).arg(limits.ram) : tr("BSS %1 bytes").arg(bss);
    summary += QStringLiteral(". ");
    summary += limits.flash != 0 ? tr("Total %1 (of %2) bytes").arg(size).arg(limits.flash)
                                 : tr("Total %1 bytes").arg(size);
    return summary;
}

QByteArray ZorvProjectBuild::uploadImage(const QByteArray &image)
{
    const int size = image.size();
    if (size <= 36)
        return image;
    const int codeLength = readU16(image, 10);
    // The code's length is at offset 10 and its body starts at 12. With two bytes or fewer after
    // the code the image is returned whole, which also keeps the tag read below in range.
    if (codeLength + 14 >= size)
        return image;
    int cut = codeLength + 12;
    if (image.at(cut) == 'D' && image.at(cut + 1) == 'T') {
        // The pool's length field lies inside the file (cut + 3 < size).
        if (cut + 3 >= size)
            return image;
        // Four bytes of tag and length precede the pool's body. With 100 bytes of code the tag is
        // at 112, and a pool of 20 bytes ends at 136, where the cut is made.
        cut = codeLength + 16 + readU16(image, cut + 2);
    }
    return cut >= size ? image : image.left(cut);
}

QStringList ZorvProjectBuild::debugFiles(const QByteArray &image)
{
    // Header (8 bytes), then sections, each a tag, a length and its body:
    // the code "BC", the data pool "DT" when there is one, the extensions.
    SectionReader header(image, 10, image.size());
    qint64 position = 12 + qint64(header.u16());
    if (header.failed())
        return {};
    while (position < image.size()) {
        SectionReader extension(image, position, image.size());
        const QByteArray tag = extension.take(2);
        const quint16 length = extension.u16();
        if (extension.failed())
            break;
        // Sections with other tags, the data pool among them, are skipped by their length; the
        // first DS section ends the search.
        if (tag == "DS") {
            SectionReader body(image, extension.position(), extension.position() + length);
            QStringList files;
            const quint32 count = body.u32();
            for (quint32 i = 0; i < count; ++i) {
                // If the length cannot be read it is 0, but the reader has then failed and take()
                // fails too, so the one check below covers both. It also stops a count larger than
                // the body can hold.
                const QByteArray name = body.take(body.u32());
                if (body.failed())
                    break;
                files << QString::fromUtf8(name);
            }
            return files;
        }
        // Each pass moves on by at least the four bytes of tag and length, so the loop ends even
        // when the lengths are zero.
        position = extension.position() + length;
    }
    return {};
}

QHash<QString, QByteArray> ZorvProjectBuild::sourcesOf(const ZorvProject &project, const QByteArray &image)
{
    QHash<QString, QByteArray> sources;
    for (const QString &name : debugFiles(image)) {
        QByteArray text;
        QString unreadable;
        // A name listed twice is read once. The key is the name as the image gives it, not the
        // absolute path, and the reason for an unreadable file is dropped.
        if (!sources.contains(name) && RegularFile::read(project.absolutePath(name), &text, &unreadable))
            sources.insert(name, text);
    }
    return sources;
}
