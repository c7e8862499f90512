/*
 * Keeps a hex text at fixed length by replacing digits instead of inserting or removing them.
 * keyPressEvent() turns each accepted key or paste into a position and a run of digits, and
 * replaceDigits() writes them. Changing the length or fill byte discards the content and refills
 * it.
 */
#include "QHexLineEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>

QHexLineEdit::QHexLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    resetText();
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setAlignment(Qt::AlignCenter);
}

void QHexLineEdit::setLength(int bytes)
{
    m_length = qMax(0, bytes);
    resetText();
}

void QHexLineEdit::setFillByte(int value)
{
    // Keeps the low eight bits, so 0x1FF becomes 0xFF and always prints as two digits.
    m_fillByte = value & 0xFF;
    resetText();
}

void QHexLineEdit::resetText()
{
    // Padded to two digits: fill byte 10 gives "0A", and a length of 4 gives "0A0A0A0A".
    const QString byte = QStringLiteral("%1").arg(m_fillByte, 2, 16, QLatin1Char('0')).toUpper();
    setText(byte.repeated(m_length));
}

QChar QHexLineEdit::fillNibble() const
{
    // The low digit of the fill byte, so 0xA5 gives '5'.
    return QString::number(m_fillByte & 0x0F, 16).toUpper().at(0);
}

bool QHexLineEdit::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::InputMethod:
    case QEvent::InputMethodQuery:
        // Input method text would arrive without passing through keyPressEvent().
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // Middle-button paste would insert text of any length.
        if (static_cast<QMouseEvent *>(e)->button() == Qt::MiddleButton)
            return false;
        break;
    default:
        break;
    }
    return QLineEdit::event(e);
}

void QHexLineEdit::replaceDigits(int pos, const QString &digits, int cursor)
{
    QString current = text();
    current.replace(pos, digits.size(), digits);
    setText(current);
    // setText() moves the cursor to the end, so the position is set after it.
    setCursorPosition(cursor);
    // setText() does not emit textEdited(), so it is sent by hand, once text and cursor are final.
    emit textEdited(current);
}

void QHexLineEdit::keyPressEvent(QKeyEvent *e)
{
    if (isReadOnly()) {
        e->ignore();
        return;
    }

    const int key = e->key();
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    // Modifiers are not checked, so Shift still extends a selection.
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (key == Qt::Key_C && modifiers == Qt::ControlModifier) {
        QLineEdit::keyPressEvent(e);
        return;
    }

    const int pos = hasSelectedText() ? selectionStart() : cursorPosition();
    const int digits = 2 * m_length;

    // Comes before the end test because Backspace must also work with the cursor behind the last
    // digit.
    if (key == Qt::Key_Backspace && pos > 0) {
        replaceDigits(pos - 1, QString(fillNibble()), pos - 1);
        e->accept();
        return;
    }
    if (pos >= digits) {
        e->ignore();
        return;
    }

    if (key == Qt::Key_Delete) {
        replaceDigits(pos, QString(fillNibble()), pos + 1);
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9
               && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier) {
        replaceDigits(pos, QString(QChar('0' + (key - Qt::Key_0))), pos + 1);
    } else if (key >= Qt::Key_A && key <= Qt::Key_F && modifiers == Qt::NoModifier) {
        replaceDigits(pos, QString(QChar('A' + (key - Qt::Key_A))), pos + 1);
    } else if (key == Qt::Key_V && modifiers == Qt::ControlModifier) {
        const QString pasted = QApplication::clipboard()->text().toUpper();
        if (pasted.isEmpty())
            return e->ignore();
        for (const QChar c : pasted) {
            // One character that is not a hex digit, even a space, rejects the whole paste.
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                  || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
                return e->ignore();
        }
        // A paste is cut to the selection or to the digits left: with 8 digits and the cursor at
        // 6, "ABCD" writes only "AB".
        const int room = hasSelectedText() ? selectedText().size() : digits - pos;
        const int count = qMin(pasted.size(), room);
        replaceDigits(pos, pasted.left(count), digits);
    } else {
        e->ignore();
        return;
    }
    e->accept();
}
