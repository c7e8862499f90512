/*
 * Edits the address field of a version-2 record: setConfig shows it, and fillConfig writes it back
 * after the user's edits. The info button only raises the info signal, and what follows is up to
 * whoever connects to it.
 */
#include "VYPLCConfigV2Widget.h"

#include "QMaterialIcon.h"
#include "Vy16AddressEdit.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

// Pointers into the widget tree, valid once setupUi has run. The widgets and layouts belong to Qt
// parents, not to this struct.
struct VYPLCConfigV2Widget::Form
{
    QVBoxLayout *verticalLayout;
    QHBoxLayout *horizontalLayout_2;
    QLabel *label;
    Vy16AddressEdit *cfg_addressEdit;
    QToolButton *infoTool;

    void setupUi(QWidget *form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("VYPLCConfigV2Widget"));
        form->resize(383, 50);
        form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        label = new QLabel(form);
        label->setObjectName(QStringLiteral("label"));
        cfg_addressEdit = new Vy16AddressEdit(form);
        cfg_addressEdit->setObjectName(QStringLiteral("cfg_addressEdit"));
        infoTool = new QToolButton(form);
        infoTool->setObjectName(QStringLiteral("infoTool"));
        horizontalLayout_2->addWidget(label);
        horizontalLayout_2->addWidget(cfg_addressEdit);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        horizontalLayout_2->addWidget(infoTool);
        // horizontalLayout_2 was made without a parent; adding it here hands it to verticalLayout,
        // which then owns it.
        verticalLayout->addLayout(horizontalLayout_2);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        form->setWindowTitle(QCoreApplication::translate("VYPLCConfigV2Widget", "Form"));
        label->setText(QCoreApplication::translate("VYPLCConfigV2Widget", "Address:"));
        infoTool->setText(QStringLiteral("..."));
        QMetaObject::connectSlotsByName(form);
    }
};

VYPLCConfigV2Widget::VYPLCConfigV2Widget(QWidget *parent) : QWidget(parent), ui(new Form)
{
    // setupUi comes first because the next lines use infoTool, which has no value before it.
    ui->setupUi(this);
    QMaterialIcon::instance()->setButtonIcon(QStringLiteral("info"), ui->infoTool);
    connect(ui->infoTool, &QToolButton::clicked, this, &VYPLCConfigV2Widget::info);
}

VYPLCConfigV2Widget::~VYPLCConfigV2Widget()
{
    // The struct has no Qt parent, so it needs this delete; the widgets go with the base class.
    delete ui;
}

void VYPLCConfigV2Widget::setConfig(const CFG_V2::VYC_RFPLCCONFIG &cfg)
{
    ui->cfg_addressEdit->setAddress(cfg.Address);
}

void VYPLCConfigV2Widget::fillConfig(CFG_V2::VYC_RFPLCCONFIG &cfg) const
{
    // Only Address is assigned, so the other contents of the caller's record stay as they were.
    cfg.Address = ui->cfg_addressEdit->address();
}
