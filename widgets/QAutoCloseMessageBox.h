/*
 * Declares a QMessageBox subclass with a time-out in seconds, used either as an object opened with
 * exec() or show(), or through static functions that return a StandardButton. The static functions
 * come in three argument orders, which the compiler tells apart by the place of the int time-out.
 * Because they reuse the names critical, information, question and warning, they hide the
 * QMessageBox functions of those names, so a call through this class has to pass a time-out.
 */
#pragma once

#include <QMessageBox>

// A forward declaration is enough because the class holds only a pointer to the timer.
class QTimer;

// A message box that answers itself: its default button counts down the
// seconds and is clicked when the count reaches zero.
class QAutoCloseMessageBox : public QMessageBox
{
    Q_OBJECT
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)

public:
    explicit QAutoCloseMessageBox(QWidget *parent = nullptr);
    // Same parameters, order and defaults as the matching QMessageBox constructor, so the class
    // name can be swapped in a caller. The time-out is not among them and starts at 0 until
    // setTimeout() is called.
    QAutoCloseMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                         QMessageBox::StandardButtons buttons = NoButton, QWidget *parent = nullptr,
                         Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    int timeout() const { return m_timeout; }
    void setTimeout(int seconds);
    int remaining() const { return m_remaining; }

    // Every argument is required here, including the icon, which the functions below carry in
    // their names instead.
    static QMessageBox::StandardButton showMessageBox(
        QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
        int timeout);

    // Time-out first.
    static StandardButton critical(int timeout, QWidget *parent, const QString &title,
                                   const QString &text, StandardButtons buttons = Ok,
                                   StandardButton defaultButton = NoButton);
    static StandardButton information(int timeout, QWidget *parent, const QString &title,
                                      const QString &text, StandardButtons buttons = Ok,
                                      StandardButton defaultButton = NoButton);
    static StandardButton question(int timeout, QWidget *parent, const QString &title,
                                   const QString &text,
                                   StandardButtons buttons = StandardButtons(Yes | No),
                                   StandardButton defaultButton = NoButton);
    static StandardButton warning(int timeout, QWidget *parent, const QString &title,
                                  const QString &text, StandardButtons buttons = Ok,
                                  StandardButton defaultButton = NoButton);

    // Time-out last.
    static StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                   StandardButtons buttons, StandardButton defaultButton,
                                   int timeout);
    // With the time-out last and without a default, none of the arguments before it can have one
    // either, so callers spell out both buttons and defaultButton.
    static StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                      StandardButtons buttons, StandardButton defaultButton,
                                      int timeout);
    static StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                   StandardButtons buttons, StandardButton defaultButton,
                                   int timeout);
    static StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                  StandardButtons buttons, StandardButton defaultButton,
                                  int timeout);

    // Text first; an empty title takes the parent's window title.
    static StandardButton critical(QWidget *parent, const QString &text, int timeout,
                                   const QString &title = QString(), StandardButtons buttons = Ok,
                                   StandardButton defaultButton = NoButton);
    // The third argument selects this form: an int here, a QString title or text in the other two.
    // To choose the buttons a caller must also pass a title, which may be an empty QString().
    static StandardButton information(QWidget *parent, const QString &text, int timeout,
                                      const QString &title = QString(),
                                      StandardButtons buttons = Ok,
                                      StandardButton defaultButton = NoButton);
    static StandardButton question(QWidget *parent, const QString &text, int timeout,
                                   const QString &title = QString(),
                                   StandardButtons buttons = StandardButtons(Yes | No),
                                   StandardButton defaultButton = NoButton);
    static StandardButton warning(QWidget *parent, const QString &text, int timeout,
                                  const QString &title = QString(), StandardButtons buttons = Ok,
                                  StandardButton defaultButton = NoButton);

signals:
    void timeoutChanged(int value);

public slots:
    // QDialog::exec() is virtual, so a call through a base pointer also lands here.
    int exec() override;
    // QWidget::show() is not virtual, so this function hides it instead of overriding it. It is
    // reached only through this class or a subclass, not through a QWidget or QDialog pointer.
    virtual void show();

protected slots:
    virtual void d_timeout();
    virtual void d_finished(int result);

protected:
    // Protected, so a subclass that replaces exec() or show() can still call it.
    void startCountdown();

private:
    void init();
    void labelDefaultButton();
    // Static, so the static functions can use it without a box object.
    static QString titleOrParentTitle(QWidget *parent, const QString &title);

    QTimer *m_timer = nullptr;
    int m_timeout = 0;
    // Kept apart from m_timeout, so timeout() and remaining() can report different values.
    int m_remaining = 0;
    QString m_savedText;
};
