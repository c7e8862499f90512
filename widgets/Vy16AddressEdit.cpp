/*
 * Wraps a spin box that holds the address and a check box that changes only how it is displayed.
 * Toggling the check box sets base and suffix, then recomputes the minimum width for the new form.
 */
#include "Vy16AddressEdit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSpinBox>

namespace {

// The spin box sizes itself from the text of its maximum, "fffdh" in hex
// form: narrow letters, so wider digits ("8888h") were clipped. Reserve room
// for four of the widest hex digits instead.
void reserveWidthForWidestValue(QSpinBox *spin, bool hex)
{
    // Clears the width reserved for the other base, which would otherwise remain when no extra
    // room is needed.
    spin->setMinimumWidth(0);
    const QFontMetrics metrics = spin->fontMetrics();
    const QString digits = hex ? QStringLiteral("0123456789abcdef") : QStringLiteral("0123456789");
    int widest = 0;
    for (const QChar digit : digits)
        widest = qMax(widest, metrics.horizontalAdvance(digit));
    // The maximum 0xFFFD is 65533, five digits in decimal and four in hex.
    const int digitCount = hex ? 4 : 5;
    const QString maximumText = spin->prefix() + QString::number(spin->maximum(), hex ? 16 : 10) + spin->suffix();
    const int needed = digitCount * widest + metrics.horizontalAdvance(spin->prefix() + spin->suffix());
    // The gap between the widest digits and the real maximum: if the widest digit takes 8 pixels
    // and "fffd" 22, then 32 - 22 = 10 pixels are added.
    const int extra = needed - metrics.horizontalAdvance(maximumText);
    if (extra > 0)
        spin->setMinimumWidth(spin->sizeHint().width() + extra);
}

} // namespace

Vy16AddressEdit::Vy16AddressEdit(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
}

void Vy16AddressEdit::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Vy16AddressEdit"));
    resize(148, 42);
    setWindowTitle(tr("Form"));

    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

    addressSpin = new QSpinBox(this);
    addressSpin->setObjectName(QStringLiteral("addressSpin"));
    addressSpin->setMaximum(0xFFFD);
    horizontalLayout->addWidget(addressSpin);
    reserveWidthForWidestValue(addressSpin, false);

    hexCheck = new QCheckBox(this);
    hexCheck->setObjectName(QStringLiteral("hexCheck"));
    hexCheck->setText(tr("Hex"));
    horizontalLayout->addWidget(hexCheck);

    // Connects on_hexCheck_toggled() through the object name "hexCheck", so the check box must
    // already exist and the two names must match.
    QMetaObject::connectSlotsByName(this);
}

uint16_t Vy16AddressEdit::address() const
{
    return static_cast<uint16_t>(addressSpin->value());
}

void Vy16AddressEdit::setAddress(uint16_t address)
{
    // The spin box clamps to its range, so 0xFFFF is stored as 0xFFFD.
    addressSpin->setValue(address);
}

void Vy16AddressEdit::on_hexCheck_toggled(bool on)
{
    addressSpin->setDisplayIntegerBase(on ? 16 : 10);
    addressSpin->setSuffix(on ? QStringLiteral("h") : QString());
    // Comes last because it measures the suffix and size hint that the two calls above change.
    reserveWidthForWidestValue(addressSpin, on);
}
