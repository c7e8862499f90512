/*
 * Puts the question about a missing project file to the user and turns the reply into the answer
 * the loading project acts on. askFor() registers the object, ZorvProject::load() then calls
 * resolve() for a file it cannot find, and resolve() repeats its box until there is a final
 * answer. Afterwards gaveUp() tells a cancelled load from a failed one.
 */
#include "ZorvMissingFileQuestion.h"

#include "DialogHook.h"
#include "RegularFile.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// The nearest folder of `path` that exists, for the file dialog to start in.
QString nearestFolder(const QString &path)
{
    // For "/p/demo/old/a.zos" with "old" gone this starts at "/p/demo/old" and stops at "/p/demo".
    // At a root the parent equals the folder itself, which ends the loop even if the root does not
    // exist.
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

} // namespace

ZorvMissingFileQuestion::ZorvMissingFileQuestion(QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , m_dialogParent(dialogParent)
{
}

void ZorvMissingFileQuestion::askFor(ZorvProject *project)
{
    // The project calls the method by this name through the meta-object system, so it must match
    // the Q_INVOKABLE resolve().
    project->setResolver(this, QStringLiteral("resolve"));
}

ZorvProject::MissingFile ZorvMissingFileQuestion::resolve(const QString &item, const QString &absolutePath)
{
    ZorvProject::MissingFile answer;
    // A FIFO or a folder of that name is there, but no file to read.
    const QString text = QFileInfo::exists(absolutePath)
                             ? tr("File %1 of this project is not a regular file:\n%2\n\n"
                                  "Locate the file, remove it from the project, or cancel opening the project.")
                             : tr("File %1 of this project does not exist:\n%2\n\n"
                                  "Locate the file, remove it from the project, or cancel opening the project.");
    for (;;) {
        QMessageBox box(QMessageBox::Question, tr("Open Project"),
                        text.arg(item, QDir::toNativeSeparators(absolutePath)),
                        QMessageBox::Open | QMessageBox::Discard | QMessageBox::Cancel, m_dialogParent);
        // File names may contain characters that look like markup; plain text shows them
        // unchanged.
        box.setTextFormat(Qt::PlainText);
        box.button(QMessageBox::Open)->setText(tr("Locate..."));
        box.button(QMessageBox::Discard)->setText(tr("Remove from Project"));
        // Pressing Enter by accident thus leaves the project file's entries alone.
        box.setDefaultButton(QMessageBox::Cancel);
        const int result = DialogHook::exec(&box);
        // A handler may click a button or return the standard button.
        const QMessageBox::StandardButton pressed =
            box.clickedButton() ? box.standardButton(box.clickedButton()) : QMessageBox::StandardButton(result);
        if (pressed == QMessageBox::Discard) {
            answer.action = ZorvProject::MissingFile::Drop;
            return answer;
        }
        // Closing the box counts as Cancel too. The answer keeps its default action, and the flag
        // stays set for the life of this object.
        if (pressed != QMessageBox::Open) {
            m_gaveUp = true;
            return answer;
        }
        const QString title = tr("Locate %1").arg(item);
        const QString located =
            DialogHook::getOpenFileName(m_dialogParent, title, nearestFolder(absolutePath), ZorvProject::scriptFilter());
        // No file chosen, or one that cannot be read (told): the question
        // comes again.
        if (located.isEmpty())
            continue;
        QString unreadable;
        if (!RegularFile::isReadable(located, &unreadable)) {
            DialogHook::warning(m_dialogParent, title,
                                tr("Cannot read %1: %2").arg(QDir::toNativeSeparators(located), unreadable));
            continue;
        }
        answer.action = ZorvProject::MissingFile::Locate;
        answer.file = located;
        return answer;
    }
}
