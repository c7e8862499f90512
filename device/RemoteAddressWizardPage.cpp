/*
 * Builds the input widgets and registers them as wizard fields, through which the wizard reads and
 * sets the values by name. Input is checked in two steps: isComplete decides whether the user may
 * try to go on, validatePage whether the address parses.
 */
#include "RemoteAddressWizardPage.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

RemoteAddressWizardPage::RemoteAddressWizardPage(QWidget *parent)
    : QWizardPage(parent)
{
    setTitle(tr("Remote Address"));
    auto *form = new QFormLayout;

    auto *addressEdit = new QLineEdit(this);
    addressEdit->setObjectName(QStringLiteral("addressEdit"));
    // QWizard asks isComplete again on this signal; without it the button to go on would not
    // follow the text.
    connect(addressEdit, &QLineEdit::textChanged, this, &QWizardPage::completeChanged);
    form->addRow(tr("Address:"), addressEdit);
    registerField(QStringLiteral("address"), addressEdit);

    auto *portSpin = new QSpinBox(this);
    portSpin->setObjectName(QStringLiteral("portSpin"));
    portSpin->setRange(0, 65535);
    form->addRow(tr("Port:"), portSpin);
    registerField(QStringLiteral("port"), portSpin);

    auto *protocolRow = new QHBoxLayout;
    auto *tcpRadio = new QRadioButton(tr("TCP"), this);
    tcpRadio->setObjectName(QStringLiteral("tcpRadio"));
    tcpRadio->setChecked(true);
    auto *udpRadio = new QRadioButton(tr("UDP"), this);
    // RemoteConnectionWizard finds the button by this name to preselect UDP.
    udpRadio->setObjectName(QStringLiteral("udpRadio"));
    auto *protocolGroup = new QButtonGroup(this);
    protocolGroup->setExclusive(true);
    protocolGroup->addButton(tcpRadio, 0);
    protocolGroup->addButton(udpRadio, 1);
    protocolRow->addWidget(tcpRadio);
    protocolRow->addWidget(udpRadio);
    form->addRow(tr("Protocol:"), protocolRow);
    // One field covers both protocols: false means UDP.
    registerField(QStringLiteral("tcp"), tcpRadio);

    setLayout(form);
}

bool RemoteAddressWizardPage::isComplete() const
{
    return !field(QStringLiteral("address")).toString().isEmpty();
}

bool RemoteAddressWizardPage::validatePage()
{
    QHostAddress address;
    // setAddress parses without a name lookup, so "localhost" fails and the wizard stays on this
    // page.
    return address.setAddress(field(QStringLiteral("address")).toString());
}
