#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;

// Answers every dialog the code under test runs through DialogHook: queued
// answers in order; a dialog without an answer is recorded as unexpected and
// rejected, so no test ever blocks on a modal box.
class DialogRecorder
{
public:
    struct Record
    {
        QString className;
        QString objectName;
        QString title;
        QString text;
        bool unexpected = false;
    };
    using Answer = std::function<int(QDialog *dialog)>;

    DialogRecorder();
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder &) = delete;
    DialogRecorder &operator=(const DialogRecorder &) = delete;

    void answer(Answer answer);
    // Presses a standard button of a message box (QMessageBox::StandardButton).
    void press(int standardButton);
    void accept();
    void reject();

    const QList<Record> &records() const { return m_records; }
    int pending() const { return m_answers.size(); }
    int unexpectedCount() const;

private:
    int handle(QDialog *dialog);

    QList<Answer> m_answers;
    QList<Record> m_records;
};
