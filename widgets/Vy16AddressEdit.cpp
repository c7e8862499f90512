#include "Vy16AddressEdit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSpinBox>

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

    hexCheck = new QCheckBox(this);
    hexCheck->setObjectName(QStringLiteral("hexCheck"));
    hexCheck->setText(tr("Hex"));
    horizontalLayout->addWidget(hexCheck);

    QMetaObject::connectSlotsByName(this);
}

uint16_t Vy16AddressEdit::address() const
{
    return static_cast<uint16_t>(addressSpin->value());
}

void Vy16AddressEdit::setAddress(uint16_t address)
{
    addressSpin->setValue(address);
}

void Vy16AddressEdit::on_hexCheck_toggled(bool on)
{
    addressSpin->setDisplayIntegerBase(on ? 16 : 10);
    addressSpin->setSuffix(on ? QStringLiteral("h") : QString());
}
