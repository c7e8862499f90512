/*
 * Keeps the text and a clamped integer in step in both directions. Edited text arrives through
 * textChanged in internalTextChanged(), which parses it, clamps the result and picks the palette;
 * setValue() goes the other way and writes the text from the number. Each direction compares with
 * m_value first, which keeps one from triggering the other again.
 */
#include "QNumberInput.h"

#include "QMaterialIcon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

QNumberInput::QNumberInput(QWidget *parent)
    : QLineEdit(parent)
{
    m_errorPalette = QApplication::palette();
    m_errorPalette.setBrush(QPalette::Highlight,
                            QMaterialIcon::instance()->color(QMaterialIcon::Error));
    m_hexPalette = QApplication::palette();
    m_hexPalette.setBrush(QPalette::Text, QColor(Qt::blue));

    // Connected before the first setText(), so the initial "0" takes the same path as typed text.
    connect(this, &QLineEdit::textChanged, this, &QNumberInput::internalTextChanged);
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(0x)?[A-F0-9]+h?$"),
                           QRegularExpression::CaseInsensitiveOption),
        this));
    setText(QStringLiteral("0"));
}

bool QNumberInput::isHexText(const QString &text)
{
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return true;
    if (!text.isEmpty() && (text.endsWith(QLatin1Char('h')) || text.endsWith(QLatin1Char('H'))))
        return true;
    // A single letter from A to F is enough: "1F" is read as 31, while "15" stays decimal.
    for (const QChar c : text) {
        const char l = c.toLatin1();
        if ((l >= 'a' && l <= 'f') || (l >= 'A' && l <= 'F'))
            return true;
    }
    return false;
}

bool QNumberInput::isHex() const
{
    return isHexText(text());
}

void QNumberInput::internalTextChanged(const QString &text)
{
    const bool hex = isHexText(text);
    // toLongLong() accepts a "0x" prefix in base 16 but no "h" suffix, so the suffix is cut off:
    // "1Fh" becomes "1F".
    QString number = text;
    if (number.endsWith(QLatin1Char('h')) || number.endsWith(QLatin1Char('H')))
        number.chop(1);

    bool ok = false;
    qlonglong parsed = number.toLongLong(&ok, hex ? 16 : 10);
    // Text that does not parse, including an empty field, counts as 0 before clamping.
    if (!ok)
        parsed = 0;
    // Only the value is clamped here; the text stays as typed. With a maximum of 100, "250" gives
    // the value 100.
    if (parsed > m_maximum)
        parsed = m_maximum;
    if (parsed < m_minimum)
        parsed = m_minimum;

    if (parsed != m_value) {
        m_value = parsed;
        emit valueChanged(parsed);
    }

    if (!ok)
        setPalette(m_errorPalette);
    else if (hex)
        setPalette(m_hexPalette);
    else
        setPalette(QApplication::palette());
}

// isHex() looks at the text still in the field, so a field showing hex stays hex even when Dec is
// passed: stepping up from "0xf" gives "0x10".
QString QNumberInput::formatted(qlonglong value, Base base) const
{
    // A negative value is always written in decimal: "0x" with a sign would
    // not parse back, so the field would turn to its error state.
    if (value >= 0 && (isHex() || base == Hex))
        return QStringLiteral("0x%1").arg(QString::number(value, 16));
    return QString::number(value);
}

void QNumberInput::setValue(qlonglong value, QNumberInput::Base base)
{
    if (value == m_value) {
        if (text().isEmpty()) {
            const bool blocked = blockSignals(true);
            setText(formatted(value, base));
            blockSignals(blocked);
        }
        return;
    }

    // Signals are held back while the text is replaced, then textChanged is emitted once by hand.
    // That call lets internalTextChanged() set the palette, and as it parses the number already
    // stored, it emits no valueChanged of its own.
    const bool blocked = blockSignals(true);
    if (value < m_minimum)
        value = m_minimum;
    if (value > m_maximum)
        value = m_maximum;
    m_value = value;
    const QString newText = formatted(value, base);
    setText(newText);
    blockSignals(blocked);

    emit textChanged(newText);
    emit valueChanged(m_value);
}

void QNumberInput::setRange(qlonglong minimum, qlonglong maximum)
{
    setMinimum(minimum);
    setMaximum(maximum);
}

void QNumberInput::setMinimum(qlonglong minimum)
{
    if (minimum == m_minimum)
        return;
    m_minimum = minimum;
    if (m_value < minimum)
        setValue(minimum, Dec);
}

void QNumberInput::setMaximum(qlonglong maximum)
{
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    if (m_value > maximum)
        setValue(maximum, Dec);
}

void QNumberInput::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        // Testing the limit first also keeps the addition from overflowing. At a limit the key is
        // still accepted, so it does not travel on to the parent.
        if (m_value < m_maximum)
            setValue(m_value + 1, Dec);
        event->accept();
        return;
    case Qt::Key_Down:
        if (m_value > m_minimum)
            setValue(m_value - 1, Dec);
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}
