#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

// Answers modal boxes for a GUI test. Queue one answer per box the code under
// test will open (press a standard button, a button by its text, reject, or a
// custom handler); the answerer watches for the active modal widget, records
// its class, title, text and buttons, and answers it. A box that arrives with
// no answer queued is recorded as unexpected and rejected, so a test never
// hangs on it.
class ModalAnswerer : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QString className;
        QString title;
        QString text;
        QString informativeText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        bool unexpected = false;
    };
    using Handler = std::function<void(QWidget *box)>;

    explicit ModalAnswerer(QObject *parent = nullptr);
    ~ModalAnswerer() override;

    void press(QMessageBox::StandardButton button);
    void pressText(const QString &buttonText);
    void reject();
    void handle(Handler handler);

    const QList<Box> &boxes() const { return m_boxes; }
    Box last() const { return m_boxes.value(m_boxes.size() - 1); }
    int pending() const { return m_answers.size(); }
    int unexpectedCount() const;

    // Runs the event loop until every queued answer was used (bounded).
    bool waitUntilAnswered(int timeoutMs = 5000);

    static Box describe(QWidget *box);

private slots:
    void poll();

private:
    QTimer m_timer;
    QList<Handler> m_answers;
    QList<Box> m_boxes;
    QPointer<QWidget> m_lastHandled;
};
