#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDialog;

// Answers every dialog the code under test runs through DialogHook (message
// boxes, file dialogs, the program's own windows): queued answers in order;
// a dialog without an answer is recorded as unexpected and rejected, so no
// test ever blocks on a modal box. Installs itself as the hook's handler for
// its lifetime.
class DialogRecorder
{
public:
    struct Record
    {
        QString className;
        QString objectName;
        QString title;
        QString text;    // message boxes
        int icon = 0;    // message boxes: QMessageBox::Icon
        int buttons = 0; // message boxes: QMessageBox::StandardButtons
        int defaultButton = 0;
        bool fileDialog = false;
        int acceptMode = 0;    // file dialogs: QFileDialog::AcceptMode
        int fileMode = 0;      // file dialogs: QFileDialog::FileMode
        QString directory;     // file dialogs: the folder shown
        QStringList selection; // file dialogs: what is selected when it opens
        QString nameFilter;    // file dialogs: the filters, ";;" between them
        bool unexpected = false;
    };
    using Answer = std::function<int(QDialog *dialog)>;
    // Asked for a dialog with nothing queued: a result answers it, nothing
    // leaves it unexpected.
    using Unanswered = std::function<std::optional<int>(QDialog *dialog)>;

    DialogRecorder();
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder &) = delete;
    DialogRecorder &operator=(const DialogRecorder &) = delete;

    void answer(Answer answer);
    // Returns the result as the dialog's own exec() would, touching nothing.
    void answer(int result);
    // Presses a standard button of a message box (QMessageBox::StandardButton).
    void press(int standardButton);
    void accept();
    void reject();
    // Selects the file (or the files, which share a folder) in a file dialog and accepts it.
    void chooseFile(const QString &path);
    void chooseFiles(const QStringList &paths);
    void setUnanswered(Unanswered unanswered) { m_unanswered = std::move(unanswered); }

    const QList<Record> &records() const { return m_records; }
    QStringList texts() const;
    int pending() const { return m_answers.size(); }
    int unexpectedCount() const;
    // Forgets the records so far; dropPending() the answers not used.
    void clear() { m_records.clear(); }
    void dropPending() { m_answers.clear(); }

    static Record describe(QDialog *dialog);

private:
    int handle(QDialog *dialog);

    QList<Answer> m_answers;
    QList<Record> m_records;
    Unanswered m_unanswered;
};
