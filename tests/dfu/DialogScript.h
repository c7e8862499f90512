#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QStringList>

#include <functional>

// Answers the updater's modal dialogs through its dialog hook: records every
// box (title and text) and answers it from a queue; a box without a queued
// answer is recorded and rejected, so nothing ever blocks.
class DialogScript
{
public:
    struct Seen
    {
        QString className;
        QString title;
        QString text;
    };

    void answer(int result) { m_answers.append([result](QDialog *) { return result; }); }
    void answer(const std::function<int(QDialog *)> &handler) { m_answers.append(handler); }
    void chooseFile(const QString &path)
    {
        m_answers.append([path](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            if (!files)
                return int(QDialog::Rejected);
            files->selectFile(path);
            return int(QDialog::Accepted);
        });
    }

    std::function<int(QDialog *)> hook()
    {
        return [this](QDialog *dialog) {
            Seen seen;
            seen.className = QString::fromLatin1(dialog->metaObject()->className());
            seen.title = dialog->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                seen.text = box->text();
            m_seen.append(seen);
            if (m_answers.isEmpty())
                return int(QDialog::Rejected);
            return m_answers.takeFirst()(dialog);
        };
    }

    const QList<Seen> &seen() const { return m_seen; }
    QStringList texts() const
    {
        QStringList list;
        for (const Seen &s : m_seen)
            list << s.text;
        return list;
    }
    int pending() const { return m_answers.size(); }
    void clear() { m_seen.clear(); }

private:
    QList<std::function<int(QDialog *)>> m_answers;
    QList<Seen> m_seen;
};
