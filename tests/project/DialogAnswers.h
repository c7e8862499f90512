#pragma once

#include "DialogRecorder.h"
#include "ProjectDialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

#include <functional>
#include <optional>
#include <vector>

// Answers the project dialogs' boxes and file choices through the one dialog
// hook, from a queue, and shows each as the project asked it. A warning with
// nothing queued is answered Ok; the project's own windows (package table,
// hex view, configuration) go to `windows` when nothing is queued; anything
// else with nothing queued is counted as unexpected and cancelled.
class DialogAnswers
{
public:
    DialogAnswers()
    {
        recorder.setUnanswered([this](QDialog *dialog) -> std::optional<int> {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            if (box && box->icon() == QMessageBox::Warning)
                return int(QMessageBox::Ok);
            if (!box && !qobject_cast<QFileDialog *>(dialog) && windows)
                return windows(dialog);
            return std::nullopt;
        });
    }

    void press(QMessageBox::StandardButton button) { recorder.press(button); }
    // A file chosen, or the choice cancelled (an empty name).
    void choose(const QString &file)
    {
        if (file.isEmpty())
            recorder.reject();
        else
            recorder.chooseFile(file);
    }
    void choose(const QStringList &files) { recorder.chooseFiles(files); }

    // The boxes and file choices so far, as the project described them.
    std::vector<ZorvProjectDialog> seen() const
    {
        std::vector<ZorvProjectDialog> list;
        for (const DialogRecorder::Record &record : recorder.records()) {
            ZorvProjectDialog dialog;
            if (record.fileDialog) {
                if (record.acceptMode == QFileDialog::AcceptSave)
                    dialog.kind = ZorvProjectDialog::SaveFile;
                else if (record.fileMode == QFileDialog::ExistingFiles)
                    dialog.kind = ZorvProjectDialog::OpenFiles;
                else
                    dialog.kind = ZorvProjectDialog::OpenFile;
                // A save dialog started on a file shows it selected in its folder.
                dialog.directory = dialog.kind == ZorvProjectDialog::SaveFile && !record.selection.isEmpty()
                    ? record.selection.first()
                    : record.directory;
                dialog.filter = record.nameFilter;
            } else if (record.className == QLatin1String("QMessageBox")) {
                dialog.kind =
                    record.icon == QMessageBox::Question ? ZorvProjectDialog::Question : ZorvProjectDialog::Warning;
                dialog.buttons = QMessageBox::StandardButtons(record.buttons);
                dialog.defaultButton = QMessageBox::StandardButton(record.defaultButton);
            } else {
                continue;
            }
            dialog.title = record.title;
            dialog.text = record.text;
            list.push_back(dialog);
        }
        return list;
    }
    QString last() const
    {
        const std::vector<ZorvProjectDialog> list = seen();
        return list.empty() ? QString() : list.back().title + "/" + list.back().text;
    }
    // Boxes that came with nothing queued, warnings aside.
    int unexpected() const { return recorder.unexpectedCount(); }
    int pending() const { return recorder.pending(); }
    void clear()
    {
        recorder.dropPending();
        recorder.clear();
    }

    std::function<int(QDialog *)> windows;
    DialogRecorder recorder;
};
