#pragma once

#include "ZorvProjectWindow.h"

#include <deque>
#include <vector>

// Answers a dialog's boxes and file choices from a queue and records each
// one. Hand hook() to the dialog's setDialogHook. A warning with nothing
// queued is answered Ok; any other box with nothing queued is counted as
// unexpected and cancelled.
class DialogAnswers
{
public:
    ZorvProjectWindow::DialogHook hook()
    {
        return [this](const ZorvProjectDialog &dialog) {
            seen.push_back(dialog);
            ZorvProjectDialogAnswer answer;
            if (answers.empty()) {
                if (dialog.kind == ZorvProjectDialog::Warning)
                    answer.button = QMessageBox::Ok;
                else
                    ++unexpected;
                return answer;
            }
            answer = answers.front();
            answers.pop_front();
            return answer;
        };
    }
    void press(QMessageBox::StandardButton button)
    {
        ZorvProjectDialogAnswer answer;
        answer.button = button;
        answers.push_back(answer);
    }
    void choose(const QString &file)
    {
        ZorvProjectDialogAnswer answer;
        answer.button = file.isEmpty() ? QMessageBox::Cancel : QMessageBox::Ok;
        if (!file.isEmpty())
            answer.files << file;
        answers.push_back(answer);
    }
    QString last() const { return seen.empty() ? QString() : seen.back().title + "/" + seen.back().text; }

    std::vector<ZorvProjectDialog> seen;
    std::deque<ZorvProjectDialogAnswer> answers;
    int unexpected = 0;
};
