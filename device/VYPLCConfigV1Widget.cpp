/*
 * Shows one version-1 configuration record in editable controls and writes the edits back into a
 * record. The constructor builds the form and fills the combo lists, setConfig copies a record
 * into the controls, and fillConfig copies the controls into a record. The radio power has two
 * controls, a list and a number box, and the record's transport decides in both directions which
 * one counts. The record passed to fillConfig must therefore already hold the transport that
 * setConfig was shown.
 */
#include "VYPLCConfigV1Widget.h"

#include "PlcConfigNames.h"
#include "QMaterialIcon.h"
#include "Vy16AddressEdit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

// An index equal to the item count is already out of range: with 5 items, 5 selects the fallback.
// The fallback itself is not checked, so it must exist in the box or the selection becomes empty.
void selectComboIndex(QComboBox *box, int index, int fallback)
{
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : fallback);
}

// Holds pointers to the form's widgets and layouts. The Qt parent chain owns those objects, so
// deleting this struct leaves them alive.
struct VYPLCConfigV1Widget::Form
{
    QVBoxLayout *verticalLayout;
    QHBoxLayout *horizontalLayout_2;
    QLabel *label;
    Vy16AddressEdit *cfg_addressEdit;
    QToolButton *infoTool;
    QGroupBox *cfg_radioGroup;
    QFormLayout *formLayout_2;
    QHBoxLayout *horizontalLayout;
    QCheckBox *cfg_radio_initCheck;
    QCheckBox *cfg_radio_remoteCheck;
    QLabel *label_2;
    QComboBox *cfg_radio_SpeedCombo;
    QLabel *label_3;
    QHBoxLayout *horizontalLayout_3;
    QComboBox *cfg_radio_PowerCombo;
    QSpinBox *cfg_radio_PowerSpin;
    QLabel *label_4;
    QSpinBox *cfg_radio_ChannelSpin;
    QLabel *label_5;
    QSpinBox *cfg_radio_FrequencySpin;

    // Returns the object with its own type, so it can be created, named and assigned in one
    // expression.
    template <typename T>
    static T *named(T *object, const char *name)
    {
        object->setObjectName(QString::fromLatin1(name));
        return object;
    }

    // Must run before any other use of the pointers, which have no initial values. Layouts created
    // without a parent are adopted when they are added to an outer layout.
    void setupUi(QWidget *form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("VYPLCConfigV1Widget"));
        form->resize(427, 260);
        form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        verticalLayout = named(new QVBoxLayout(form), "verticalLayout");
        horizontalLayout_2 = named(new QHBoxLayout(), "horizontalLayout_2");
        label = named(new QLabel(form), "label");
        cfg_addressEdit = named(new Vy16AddressEdit(form), "cfg_addressEdit");
        infoTool = named(new QToolButton(form), "infoTool");
        horizontalLayout_2->addWidget(label);
        horizontalLayout_2->addWidget(cfg_addressEdit);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        horizontalLayout_2->addWidget(infoTool);
        verticalLayout->addLayout(horizontalLayout_2);

        cfg_radioGroup = named(new QGroupBox(form), "cfg_radioGroup");
        formLayout_2 = named(new QFormLayout(cfg_radioGroup), "formLayout_2");
        horizontalLayout = named(new QHBoxLayout(), "horizontalLayout");
        cfg_radio_initCheck = named(new QCheckBox(cfg_radioGroup), "cfg_radio_initCheck");
        cfg_radio_remoteCheck = named(new QCheckBox(cfg_radioGroup), "cfg_radio_remoteCheck");
        horizontalLayout->addWidget(cfg_radio_initCheck);
        horizontalLayout->addWidget(cfg_radio_remoteCheck);
        // Puts the check boxes in the field column of row 0 with no label; the addRow calls that
        // follow append below it.
        formLayout_2->setLayout(0, QFormLayout::FieldRole, horizontalLayout);
        label_2 = named(new QLabel(cfg_radioGroup), "label_2");
        cfg_radio_SpeedCombo = named(new QComboBox(cfg_radioGroup), "cfg_radio_SpeedCombo");
        formLayout_2->addRow(label_2, cfg_radio_SpeedCombo);
        label_3 = named(new QLabel(cfg_radioGroup), "label_3");
        horizontalLayout_3 = named(new QHBoxLayout(), "horizontalLayout_3");
        cfg_radio_PowerCombo = named(new QComboBox(cfg_radioGroup), "cfg_radio_PowerCombo");
        cfg_radio_PowerSpin = named(new QSpinBox(cfg_radioGroup), "cfg_radio_PowerSpin");
        // The box clamps to this range, so a power above 127 passed to setValue shows, and is
        // later read back, as 127.
        cfg_radio_PowerSpin->setRange(0, 127);
        horizontalLayout_3->addWidget(cfg_radio_PowerCombo);
        horizontalLayout_3->addWidget(cfg_radio_PowerSpin);
        formLayout_2->addRow(label_3, horizontalLayout_3);
        label_4 = named(new QLabel(cfg_radioGroup), "label_4");
        cfg_radio_ChannelSpin = named(new QSpinBox(cfg_radioGroup), "cfg_radio_ChannelSpin");
        cfg_radio_ChannelSpin->setRange(0, 255);
        formLayout_2->addRow(label_4, cfg_radio_ChannelSpin);
        label_5 = named(new QLabel(cfg_radioGroup), "label_5");
        cfg_radio_FrequencySpin = named(new QSpinBox(cfg_radioGroup), "cfg_radio_FrequencySpin");
        cfg_radio_FrequencySpin->setRange(0, 0xFFFFFF);
        cfg_radio_FrequencySpin->setDisplayIntegerBase(16);
        cfg_radio_FrequencySpin->setPrefix(QStringLiteral("0x"));
        formLayout_2->addRow(label_5, cfg_radio_FrequencySpin);
        verticalLayout->addWidget(cfg_radioGroup);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        retranslateUi(form);
        QMetaObject::connectSlotsByName(form);
    }

    // Sets the fixed texts of the form. The speed and power lists are not among them; the
    // constructor fills those.
    void retranslateUi(QWidget *form)
    {
        form->setWindowTitle(QCoreApplication::translate("VYPLCConfigV1Widget", "Form"));
        label->setText(QCoreApplication::translate("VYPLCConfigV1Widget", "Address:"));
        infoTool->setText(QStringLiteral("..."));
        cfg_radioGroup->setTitle(QCoreApplication::translate("VYPLCConfigV1Widget", "Radio Settings"));
        cfg_radio_initCheck->setText(QCoreApplication::translate("VYPLCConfigV1Widget", "Call init at startup"));
        cfg_radio_remoteCheck->setText(
            QCoreApplication::translate("VYPLCConfigV1Widget", "Allow Remote Configuration"));
        label_2->setText(QCoreApplication::translate("VYPLCConfigV1Widget", "Speed:"));
        label_3->setText(QCoreApplication::translate("VYPLCConfigV1Widget", "Power:"));
        label_4->setText(QCoreApplication::translate("VYPLCConfigV1Widget", "Channel:"));
        label_5->setText(QCoreApplication::translate("VYPLCConfigV1Widget", "Frequency:"));
    }
};

VYPLCConfigV1Widget::VYPLCConfigV1Widget(QWidget *parent) : QWidget(parent), ui(new Form)
{
    ui->setupUi(this);
    QMaterialIcon::instance()->setButtonIcon(QStringLiteral("info"), ui->infoTool);
    // The lists must be filled before setConfig runs, because selectComboIndex checks an index
    // against the item count.
    ui->cfg_radio_SpeedCombo->addItems(radioSpeedNames);
    ui->cfg_radio_PowerCombo->addItems(radioPowerNames);
    ui->cfg_radio_PowerSpin->hide();
    connect(ui->infoTool, &QToolButton::clicked, this, &VYPLCConfigV1Widget::info);
}

VYPLCConfigV1Widget::~VYPLCConfigV1Widget()
{
    // Frees only the struct; the widgets follow when the QWidget base destroys its children.
    delete ui;
}

void VYPLCConfigV1Widget::setConfig(const CFG_V1::VYC_RFPLCCONFIG &cfg)
{
    ui->cfg_addressEdit->setAddress(cfg.Address);
    ui->cfg_radio_initCheck->setChecked(cfg.init());
    // A speed beyond the list shows as item 5, and fillConfig would then pass on 5 in its place.
    selectComboIndex(ui->cfg_radio_SpeedCombo, int(cfg.speed()), 5);
    // With transport 2 the power is a plain number; otherwise it is a position in the power list,
    // where one beyond the list falls back to item 4. The hidden control keeps its earlier value.
    if (cfg.transport() == 2) {
        ui->cfg_radio_PowerCombo->hide();
        ui->cfg_radio_PowerSpin->show();
        ui->cfg_radio_PowerSpin->setValue(int(cfg.power()));
    } else {
        ui->cfg_radio_PowerCombo->show();
        ui->cfg_radio_PowerSpin->hide();
        selectComboIndex(ui->cfg_radio_PowerCombo, int(cfg.power()), 4);
    }
    ui->cfg_radio_ChannelSpin->setValue(int(cfg.channel()));
    // The mask keeps the low 24 bits: 0x12345678 becomes 0x345678. Without it the spin box would
    // clamp such a value to 0xFFFFFF.
    ui->cfg_radio_FrequencySpin->setValue(int(cfg.RFreq & 0xFFFFFF));
    ui->cfg_radio_remoteCheck->setChecked(cfg.remote());
}

void VYPLCConfigV1Widget::fillConfig(CFG_V1::VYC_RFPLCCONFIG &cfg) const
{
    cfg.Address = ui->cfg_addressEdit->address();
    // The choice follows the transport in cfg, not which control is visible; a record with another
    // transport could take its power from the hidden control.
    const int power =
        cfg.transport() == 2 ? ui->cfg_radio_PowerSpin->value() : ui->cfg_radio_PowerCombo->currentIndex();
    cfg.setRadioFlags(unsigned(ui->cfg_radio_SpeedCombo->currentIndex()), unsigned(power),
                      unsigned(ui->cfg_radio_ChannelSpin->value()), ui->cfg_radio_initCheck->isChecked(),
                      ui->cfg_radio_remoteCheck->isChecked());
    cfg.RFreq = quint32(ui->cfg_radio_FrequencySpin->value());
}
