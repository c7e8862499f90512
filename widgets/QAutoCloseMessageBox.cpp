/*
 * A message box that presses its own default button when a countdown runs out, showing the seconds
 * left in that button's label. startCountdown() saves the label and starts a one-second timer,
 * d_timeout() counts down and clicks, and the dialog's finished signal stops the timer. The static
 * functions share showMessageBox(), which builds the box, picks the default button and runs it
 * through DialogHook. Without a default button or a positive timeout it behaves as an ordinary
 * message box.
 */
#include "QAutoCloseMessageBox.h"

#include "DialogHook.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

QAutoCloseMessageBox::QAutoCloseMessageBox(QWidget *parent)
    : QMessageBox(parent)
{
    init();
}

QAutoCloseMessageBox::QAutoCloseMessageBox(QMessageBox::Icon icon, const QString &title,
                                           const QString &text,
                                           QMessageBox::StandardButtons buttons, QWidget *parent,
                                           Qt::WindowFlags flags)
    : QMessageBox(icon, title, text, buttons, parent, flags)
{
    init();
}

void QAutoCloseMessageBox::init()
{
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    m_timer->setSingleShot(false);
    connect(m_timer, &QTimer::timeout, this, &QAutoCloseMessageBox::d_timeout);
    // Stops the count however the dialog ends, by the user's click or by the automatic one.
    connect(this, &QDialog::finished, this, &QAutoCloseMessageBox::d_finished);
}

// Also resets the seconds left, but does not start the timer; startCountdown() does that.
void QAutoCloseMessageBox::setTimeout(int seconds)
{
    if (seconds == m_timeout)
        return;
    m_timeout = seconds;
    m_remaining = seconds;
    emit timeoutChanged(seconds);
}

int QAutoCloseMessageBox::exec()
{
    startCountdown();
    return QMessageBox::exec();
}

// QWidget::show() is not virtual, so the show() that runs inside exec() does not come through here
// and start the count a second time.
void QAutoCloseMessageBox::show()
{
    startCountdown();
    QMessageBox::show();
}

void QAutoCloseMessageBox::startCountdown()
{
    QPushButton *button = defaultButton();
    if (!button)
        return;
    // Each label is built from this saved text, so the counter is replaced on every tick and not
    // appended to the previous one.
    m_savedText = button->text();
    if (m_timeout <= 0)
        return;
    m_remaining = m_timeout;
    labelDefaultButton();
    m_timer->start();
}

void QAutoCloseMessageBox::labelDefaultButton()
{
    if (QPushButton *button = defaultButton())
        button->setText(m_savedText + QStringLiteral(" (%1)").arg(m_remaining));
}

// With a timeout of 3 the label starts at (3), shows (2) and (1) after one and two seconds, and
// the click comes at the third.
void QAutoCloseMessageBox::d_timeout()
{
    if (m_timeout <= 0)
        return;
    --m_remaining;
    if (m_remaining <= 0) {
        if (QPushButton *button = defaultButton())
            button->animateClick(1);
        else
            m_timer->stop();
        return;
    }
    labelDefaultButton();
}

void QAutoCloseMessageBox::d_finished(int)
{
    m_timer->stop();
}

QMessageBox::StandardButton QAutoCloseMessageBox::showMessageBox(
    QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton, int timeout)
{
    // Created without buttons, because adding them one at a time below gives access to each button
    // and its role.
    QAutoCloseMessageBox box(icon, title, text, NoButton, parent,
                             Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto *buttonBox = box.findChild<QDialogButtonBox *>();

    // Standard buttons are single bits, so doubling the mask visits each one from Ok up to
    // RestoreDefaults.
    for (uint mask = QMessageBox::Ok; mask <= QMessageBox::RestoreDefaults; mask <<= 1) {
        if (!(buttons & mask))
            continue;
        QPushButton *button = box.addButton(static_cast<QMessageBox::StandardButton>(mask));
        // The first match stays the default; later buttons are still added.
        if (box.defaultButton())
            continue;
        // With no default requested, the first button with the accept role is taken: Ok for Ok and
        // Cancel. Yes has a role of its own, so a plain Yes and No box gets no default and does
        // not count down.
        if (defaultButton == QMessageBox::NoButton) {
            if (buttonBox && buttonBox->buttonRole(button) == QDialogButtonBox::AcceptRole)
                box.setDefaultButton(button);
        } else if (mask == uint(defaultButton)) {
            box.setDefaultButton(button);
        }
    }

    box.setTimeout(timeout);
    // exec() starts the count itself; a handler gets the box already counting,
    // as the user would see it.
    if (DialogHook::hasHandler())
        box.startCountdown();
    // A result of -1 is reported as Cancel even if the box has no such button. Other results are
    // not looked at, so a handler must click a button to give its answer; without a click the
    // outcome is NoButton.
    if (DialogHook::exec(&box) == -1)
        return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
}

QString QAutoCloseMessageBox::titleOrParentTitle(QWidget *parent, const QString &title)
{
    if (title.isEmpty() && parent)
        return parent->windowTitle();
    return title;
}

// Defines three overloads per name that differ only in argument order, told apart by their
// parameter types. Only the form that takes the text right after the parent borrows the parent's
// window title when the title is empty.
#define ZORV_AUTOCLOSE_FORMS(Name, IconKind)                                                       \
    QMessageBox::StandardButton QAutoCloseMessageBox::Name(                                        \
        int timeout, QWidget *parent, const QString &title, const QString &text,                   \
        StandardButtons buttons, StandardButton defaultButton)                                     \
    {                                                                                              \
        return showMessageBox(parent, IconKind, title, text, buttons, defaultButton, timeout);     \
    }                                                                                              \
    QMessageBox::StandardButton QAutoCloseMessageBox::Name(                                        \
        QWidget *parent, const QString &title, const QString &text, StandardButtons buttons,       \
        StandardButton defaultButton, int timeout)                                                 \
    {                                                                                              \
        return showMessageBox(parent, IconKind, title, text, buttons, defaultButton, timeout);     \
    }                                                                                              \
    QMessageBox::StandardButton QAutoCloseMessageBox::Name(                                        \
        QWidget *parent, const QString &text, int timeout, const QString &title,                   \
        StandardButtons buttons, StandardButton defaultButton)                                     \
    {                                                                                              \
        return showMessageBox(parent, IconKind, titleOrParentTitle(parent, title), text, buttons,  \
                              defaultButton, timeout);                                             \
    }

ZORV_AUTOCLOSE_FORMS(critical, QMessageBox::Critical)
ZORV_AUTOCLOSE_FORMS(information, QMessageBox::Information)
ZORV_AUTOCLOSE_FORMS(question, QMessageBox::Question)
ZORV_AUTOCLOSE_FORMS(warning, QMessageBox::Warning)

#undef ZORV_AUTOCLOSE_FORMS
