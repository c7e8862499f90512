/*
 * Answers modal widgets from a timer, which keeps firing inside the event loop that an open box
 * runs. Each tick, poll() looks for the active modal widget, stores its description in m_boxes and
 * gives it to the first handler in m_answers. The other public methods that name an answer only
 * queue a handler, so call them before the code that blocks on the box.
 */
#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>

ModalAnswerer::ModalAnswerer(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start();
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::press(QMessageBox::StandardButton button)
{
    handle([button](QWidget *box) {
        if (auto *messageBox = qobject_cast<QMessageBox *>(box)) {
            if (QAbstractButton *target = messageBox->button(button)) {
                target->click();
                return;
            }
        }
        // A box without the wanted button is rejected, so the blocked caller still gets control
        // back.
        if (auto *dialog = qobject_cast<QDialog *>(box))
            dialog->reject();
    });
}

void ModalAnswerer::pressText(const QString &buttonText)
{
    handle([buttonText](QWidget *box) {
        const auto buttons = box->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            // The ampersand marks the shortcut letter, so "&Save" matches "Save". Case counts, and
            // the first match wins.
            if (button->text().remove(QLatin1Char('&')) == buttonText) {
                button->click();
                return;
            }
        }
        if (auto *dialog = qobject_cast<QDialog *>(box))
            dialog->reject();
    });
}

void ModalAnswerer::reject()
{
    handle([](QWidget *box) {
        // A modal widget need not be a QDialog; one that is not has no reject() and is closed
        // instead.
        if (auto *dialog = qobject_cast<QDialog *>(box))
            dialog->reject();
        else
            box->close();
    });
}

void ModalAnswerer::handle(Handler handler)
{
    m_answers.append(std::move(handler));
}

int ModalAnswerer::unexpectedCount() const
{
    int count = 0;
    for (const Box &box : m_boxes)
        count += box.unexpected ? 1 : 0;
    return count;
}

ModalAnswerer::Box ModalAnswerer::describe(QWidget *widget)
{
    Box box;
    box.className = QString::fromLatin1(widget->metaObject()->className());
    box.title = widget->windowTitle();
    if (auto *messageBox = qobject_cast<QMessageBox *>(widget)) {
        box.text = messageBox->text();
        box.informativeText = messageBox->informativeText();
        box.icon = messageBox->icon();
        const auto buttons = messageBox->buttons();
        for (QAbstractButton *button : buttons)
            box.buttons.append(button->text().remove(QLatin1Char('&')));
    }
    return box;
}

void ModalAnswerer::poll()
{
    QWidget *box = QApplication::activeModalWidget();
    // A box may still be visible on the tick after its answer. Without the check against
    // m_lastHandled it would use up the answer meant for the next box. The QPointer becomes null
    // when the box is destroyed, so a new box at the same address is not mistaken for it.
    if (!box || box == m_lastHandled || !box->isVisible())
        return;
    m_lastHandled = box;

    Box seen = describe(box);
    if (m_answers.isEmpty()) {
        seen.unexpected = true;
        m_boxes.append(seen);
        if (auto *dialog = qobject_cast<QDialog *>(box))
            dialog->reject();
        else
            box->close();
        return;
    }
    m_boxes.append(seen);
    const Handler handler = m_answers.takeFirst();
    handler(box);
}

bool ModalAnswerer::waitUntilAnswered(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // An empty queue gives true at once; after a timeout, unused answers stay queued and the
    // result is false.
    while (!m_answers.isEmpty() && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    return m_answers.isEmpty();
}
