/*
 * A dialog that builds one line of code assigning ored GPIO flags to a pin's MODE. Form creates
 * the widgets, and the constructor ties them to tables: the flag a button stands for and the
 * option groups a mode uses. Choosing a mode runs modeToggled, which enables that mode's groups;
 * code() leaves out buttons in disabled groups, so the enabled state decides the result and not
 * only the look. Each change of the pin text runs updateOk, which allows Ok only for a usable pin.
 * A device's labels are offered once setPinMap has been given them.
 */
#include "VyGPIOSetupHelper.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Port letters A to I, pin numbers 0 to 15.
const QString kPinPattern = QStringLiteral("P[A-I](1[0-5]|[0-9])");

// Sets the text through the Qt property, so one template serves labels and buttons alike. With no
// text given the property is left alone, as for the combo box, the spin boxes and the button box.
template<typename T>
T *make(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    if (!text.isNull())
        widget->setProperty("text", text);
    return widget;
}

// The box leaves here with a vertical layout installed, which addTo relies on when it adds a
// button.
QGroupBox *group(QWidget *parent, const char *name, const QString &title)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    new QVBoxLayout(box);
    return box;
}

// The box becomes the button's parent, and two things depend on that: radio buttons with the same
// parent exclude each other, and code() finds a button's group through parentWidget().
template<typename T>
T *addTo(QGroupBox *box, const char *name, const QString &text)
{
    T *button = make<T>(box, name, text);
    box->layout()->addWidget(button);
    return button;
}

} // namespace

// Holds plain pointers that have no value until setup has run. The widgets belong to the dialog
// through Qt's parent chain, not to this struct.
struct VyGPIOSetupHelper::Form
{
    QLabel *label, *label_2;
    QComboBox *pinEdit;
    QGroupBox *ivalGroup, *groupBox, *outputModeGroup, *pwmTypeGroup, *pullGroup, *adcGroup;
    QGroupBox *interruptTriggerGroup, *ipwmGroup, *debounceGroup, *dutyGroup;
    QRadioButton *gpioInitLow, *gpioInitHigh;
    QRadioButton *gpioTypeInput, *gpioTypeOutput, *gpioTypeADC, *gpioTypeInterrupt, *gpioTypePwmOutput,
        *gpioTypePwmInput;
    QRadioButton *gpioOutputPP, *gpioOutputOD, *gpioModeHW, *gpioModeSW;
    QRadioButton *gpioPullNo, *gpioPullUp, *gpioPullDown, *gpioAdcMV, *gpioAdcBinary;
    QCheckBox *gpioEdgeRising, *gpioEdgeFalling;
    QRadioButton *gpioIpwmDuty, *gpioIpwmFreq;
    QSpinBox *gpioEdgeTimeout, *pwmDuty;
    QButtonGroup *modeButtons;
    QDialogButtonBox *buttonBox;

    void setup(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("VyGPIOSetupHelper"));
        dialog->resize(606, 423);
        dialog->setWindowTitle(VyGPIOSetupHelper::tr("GPIO Setup"));
        auto *layout = new QVBoxLayout(dialog);

        auto *top = new QHBoxLayout;
        label = make<QLabel>(dialog, "label", VyGPIOSetupHelper::tr("Pin:"));
        pinEdit = make<QComboBox>(dialog, "pinEdit");
        pinEdit->setEditable(true);
        // Keeps Enter from adding typed text to the list, where pinName() would find it as an item
        // without pin data.
        pinEdit->setInsertPolicy(QComboBox::NoInsert);
        pinEdit->setMinimumWidth(160);
        label_2 = make<QLabel>(dialog, "label_2",
                               QStringLiteral("<html><head/><body><p><span style=\" font-weight:600; "
                                              "color:#ef2929;\">") +
                                   VyGPIOSetupHelper::tr("* STM32 only!") +
                                   QStringLiteral("</span></p></body></html>"));
        ivalGroup = group(dialog, "ivalGroup", VyGPIOSetupHelper::tr("Initial Value"));
        // A widget that already has a layout does not take another, so the vertical one from
        // group() has to go before the horizontal one is installed.
        delete ivalGroup->layout();
        new QHBoxLayout(ivalGroup);
        gpioInitLow = addTo<QRadioButton>(ivalGroup, "gpioInitLow", VyGPIOSetupHelper::tr("Low"));
        gpioInitHigh = addTo<QRadioButton>(ivalGroup, "gpioInitHigh", VyGPIOSetupHelper::tr("High"));
        gpioInitLow->setChecked(true);
        top->addWidget(label);
        top->addWidget(pinEdit, 1);
        top->addWidget(label_2);
        top->addWidget(ivalGroup);
        layout->addLayout(top);

        auto *middle = new QHBoxLayout;
        groupBox = group(dialog, "groupBox", VyGPIOSetupHelper::tr("Mode"));
        gpioTypeInput = addTo<QRadioButton>(groupBox, "gpioTypeInput", VyGPIOSetupHelper::tr("Input"));
        gpioTypeOutput = addTo<QRadioButton>(groupBox, "gpioTypeOutput", VyGPIOSetupHelper::tr("Output"));
        gpioTypeADC = addTo<QRadioButton>(groupBox, "gpioTypeADC", VyGPIOSetupHelper::tr("ADC"));
        gpioTypeInterrupt = addTo<QRadioButton>(groupBox, "gpioTypeInterrupt", VyGPIOSetupHelper::tr("Interrupt"));
        gpioTypePwmOutput = addTo<QRadioButton>(groupBox, "gpioTypePwmOutput", VyGPIOSetupHelper::tr("PWM Output"));
        gpioTypePwmInput = addTo<QRadioButton>(groupBox, "gpioTypePwmInput", VyGPIOSetupHelper::tr("PWM Input"));
        // The cast holds because this box still has the QVBoxLayout that group() gave it.
        static_cast<QVBoxLayout *>(groupBox->layout())->addStretch();
        // Checked before the button group exists, so no toggle signal reaches modeToggled; the
        // constructor makes up for that by emitting one itself.
        gpioTypeInput->setChecked(true);
        middle->addWidget(groupBox);

        auto *grid = new QGridLayout;
        outputModeGroup = group(dialog, "outputModeGroup", VyGPIOSetupHelper::tr("Output Mode"));
        gpioOutputPP = addTo<QRadioButton>(outputModeGroup, "gpioOutputPP", VyGPIOSetupHelper::tr("Push-Pull"));
        gpioOutputOD = addTo<QRadioButton>(outputModeGroup, "gpioOutputOD", VyGPIOSetupHelper::tr("Open-Drain"));
        gpioOutputPP->setChecked(true);
        pwmTypeGroup = group(dialog, "pwmTypeGroup", VyGPIOSetupHelper::tr("PWM/Interrupt Type"));
        gpioModeHW = addTo<QRadioButton>(pwmTypeGroup, "gpioModeHW", VyGPIOSetupHelper::tr("Hardware"));
        gpioModeSW = addTo<QRadioButton>(pwmTypeGroup, "gpioModeSW", VyGPIOSetupHelper::tr("Software"));
        gpioModeHW->setChecked(true);
        pullGroup = group(dialog, "pullGroup", VyGPIOSetupHelper::tr("Pull"));
        gpioPullNo = addTo<QRadioButton>(pullGroup, "gpioPullNo", VyGPIOSetupHelper::tr("No Pull"));
        gpioPullUp = addTo<QRadioButton>(pullGroup, "gpioPullUp", VyGPIOSetupHelper::tr("Pull Up"));
        gpioPullDown = addTo<QRadioButton>(pullGroup, "gpioPullDown", VyGPIOSetupHelper::tr("Pull Down"));
        gpioPullNo->setChecked(true);
        adcGroup = group(dialog, "adcGroup", VyGPIOSetupHelper::tr("ADC Units"));
        gpioAdcMV = addTo<QRadioButton>(adcGroup, "gpioAdcMV", VyGPIOSetupHelper::tr("Millivolts"));
        gpioAdcBinary = addTo<QRadioButton>(adcGroup, "gpioAdcBinary", VyGPIOSetupHelper::tr("Binary"));
        gpioAdcMV->setChecked(true);
        interruptTriggerGroup = group(dialog, "interruptTriggerGroup", VyGPIOSetupHelper::tr("Interrupt Trigger"));
        // Check boxes rather than radio buttons, because both edges may be chosen together.
        // Neither is set at the start, so an interrupt line has no trigger flag until the user
        // ticks one.
        gpioEdgeRising = addTo<QCheckBox>(interruptTriggerGroup, "gpioEdgeRising", VyGPIOSetupHelper::tr("Rising Edge"));
        gpioEdgeFalling =
            addTo<QCheckBox>(interruptTriggerGroup, "gpioEdgeFalling", VyGPIOSetupHelper::tr("Falling Edge"));
        ipwmGroup = group(dialog, "ipwmGroup", VyGPIOSetupHelper::tr("PWM Measurement"));
        gpioIpwmDuty = addTo<QRadioButton>(ipwmGroup, "gpioIpwmDuty", VyGPIOSetupHelper::tr("Duty Cycle"));
        gpioIpwmFreq = addTo<QRadioButton>(ipwmGroup, "gpioIpwmFreq", VyGPIOSetupHelper::tr("Frequency"));
        gpioIpwmDuty->setChecked(true);
        debounceGroup = group(dialog, "debounceGroup", VyGPIOSetupHelper::tr("Software Interrupt Debounce"));
        gpioEdgeTimeout = make<QSpinBox>(debounceGroup, "gpioEdgeTimeout");
        // This range is what bounds the number code() shifts into the expression; code() does not
        // check it again.
        gpioEdgeTimeout->setRange(0, 4095);
        gpioEdgeTimeout->setSuffix(VyGPIOSetupHelper::tr("ms"));
        debounceGroup->layout()->addWidget(gpioEdgeTimeout);
        dutyGroup = group(dialog, "dutyGroup", VyGPIOSetupHelper::tr("PWM Output Initial Duty"));
        pwmDuty = make<QSpinBox>(dutyGroup, "pwmDuty");
        pwmDuty->setRange(0, 255);
        dutyGroup->layout()->addWidget(pwmDuty);
        grid->addWidget(outputModeGroup, 0, 0);
        grid->addWidget(pwmTypeGroup, 0, 1);
        grid->addWidget(pullGroup, 1, 0);
        grid->addWidget(adcGroup, 1, 1);
        grid->addWidget(interruptTriggerGroup, 2, 0);
        grid->addWidget(ipwmGroup, 2, 1);
        grid->addWidget(debounceGroup, 3, 0);
        grid->addWidget(dutyGroup, 3, 1);
        middle->addLayout(grid, 1);
        layout->addLayout(middle);
        layout->addStretch();

        // Gathers the six mode buttons so that one signal reports a change of any of them. The
        // group is no widget and does not affect the layout; the dialog owns it.
        modeButtons = new QButtonGroup(dialog);
        modeButtons->addButton(gpioTypeInput, 0);
        modeButtons->addButton(gpioTypeOutput, 1);
        modeButtons->addButton(gpioTypeADC, 2);
        modeButtons->addButton(gpioTypeInterrupt, 3);
        modeButtons->addButton(gpioTypePwmOutput, 4);
        modeButtons->addButton(gpioTypePwmInput, 5);

        buttonBox = make<QDialogButtonBox>(dialog, "buttonBox");
        buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        layout->addWidget(buttonBox);
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    }
};

VyGPIOSetupHelper::VyGPIOSetupHelper(QWidget *parent)
    : QDialog(parent)
    , ui(new Form)
{
    // Has to come first, since everything below uses the pointers it fills in.
    ui->setup(this);
    // The validator lets an unfinished name such as "PA" stand while the user types, so it cannot
    // replace the check in updateOk.
    ui->pinEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(kPinPattern), ui->pinEdit));

    // No Pull, Hardware, Millivolts and Duty Cycle have no flag: they are the defaults, and
    // choosing them adds nothing to the line. A button added to the list in code() needs an entry
    // here too, or it would contribute an empty item between two "|" signs.
    flags = {{ui->gpioTypeInput, QStringLiteral("GPIO_MODE_INPUT")},
             {ui->gpioTypeOutput, QStringLiteral("GPIO_MODE_OUTPUT")},
             {ui->gpioTypeADC, QStringLiteral("GPIO_MODE_ADC")},
             {ui->gpioTypeInterrupt, QStringLiteral("GPIO_MODE_EXTI")},
             {ui->gpioTypePwmOutput, QStringLiteral("GPIO_MODE_OPWM")},
             {ui->gpioTypePwmInput, QStringLiteral("GPIO_MODE_IPWM")},
             {ui->gpioOutputPP, QStringLiteral("GPIO_OTYPE_PP")},
             {ui->gpioOutputOD, QStringLiteral("GPIO_OTYPE_OD")},
             {ui->gpioEdgeRising, QStringLiteral("GPIO_TRIGGER_RISE")},
             {ui->gpioEdgeFalling, QStringLiteral("GPIO_TRIGGER_FALL")},
             {ui->gpioPullUp, QStringLiteral("GPIO_PULL_UP")},
             {ui->gpioPullDown, QStringLiteral("GPIO_PULL_DOWN")},
             {ui->gpioModeSW, QStringLiteral("GPIO_TYPE_SOFTWARE")},
             {ui->gpioAdcBinary, QStringLiteral("GPIO_ADC_BINARY")},
             {ui->gpioIpwmFreq, QStringLiteral("GPIO_MEASURE_FREQ")},
             {ui->gpioInitHigh, QStringLiteral("GPIO_INIT_HIGH")},
             {ui->gpioInitLow, QStringLiteral("GPIO_INIT_LOW")}};
    // Each group named in modeGroups must also be listed here, because modeToggled disables only
    // these. One left out would stay enabled after a change of mode, and its flags would get into
    // the line.
    optionGroups = {ui->outputModeGroup, ui->pullGroup, ui->interruptTriggerGroup, ui->debounceGroup, ui->ivalGroup,
                    ui->pwmTypeGroup,    ui->adcGroup,  ui->ipwmGroup,             ui->dutyGroup};
    // The option groups that apply to each mode. For a mode without an entry the lookup gives an
    // empty list, and all option groups would be disabled.
    modeGroups = {
        {ui->gpioTypeInput, {ui->pullGroup}},
        {ui->gpioTypeOutput, {ui->outputModeGroup, ui->pullGroup, ui->ivalGroup}},
        {ui->gpioTypeADC, {ui->adcGroup}},
        {ui->gpioTypeInterrupt, {ui->pullGroup, ui->interruptTriggerGroup, ui->debounceGroup, ui->pwmTypeGroup}},
        {ui->gpioTypePwmOutput, {ui->outputModeGroup, ui->pullGroup, ui->pwmTypeGroup, ui->dutyGroup, ui->ivalGroup}},
        {ui->gpioTypePwmInput, {ui->pullGroup, ui->ipwmGroup, ui->ivalGroup}},
    };

    // The pin field starts empty, and updateOk does not run until its text changes, so the
    // starting state is set by hand.
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    connect(ui->pinEdit, &QComboBox::currentTextChanged, this, &VyGPIOSetupHelper::updateOk);
    connect(ui->modeButtons, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled), this,
            &VyGPIOSetupHelper::modeToggled);
    // Input was checked before the connection above was made. Without this signal all option
    // groups would stay enabled at first, and an input line would carry output flags such as
    // GPIO_OTYPE_PP.
    emit ui->modeButtons->buttonToggled(ui->gpioTypeInput, true);
}

VyGPIOSetupHelper::~VyGPIOSetupHelper()
{
    // Frees only the struct of pointers; the QDialog destructor deletes the widgets afterwards as
    // its children.
    delete ui;
}

bool VyGPIOSetupHelper::isPinName(const QString &text)
{
    // The whole text has to match. Unanchored, "PA16" would pass on its first three characters.
    static const QRegularExpression pin(QRegularExpression::anchoredPattern(kPinPattern));
    return pin.match(text).hasMatch();
}

void VyGPIOSetupHelper::setPinMap(const QMap<QString, QString> &map)
{
    // The map is walked in key order, which is string order, so D10 is offered before D2. The pin
    // goes along as item data, where pinName() picks it up.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        //: A pin of the device's map: its label and the pin it is at, as in "LED (at PB3)".
        ui->pinEdit->addItem(tr("%1 (at %2)").arg(it.key(), it.value()), it.value());
}

void VyGPIOSetupHelper::modeToggled(QAbstractButton *button, bool on)
{
    // A change of mode toggles two buttons, the old one off and the new one on; only the second
    // says which groups to enable.
    if (!on)
        return;
    // Disabling everything comes before enabling, because modes share groups: Pull belongs to five
    // of the six and must end up enabled when switching between them.
    for (QGroupBox *box : qAsConst(optionGroups))
        box->setEnabled(false);
    for (QGroupBox *box : modeGroups.value(button))
        box->setEnabled(true);
}

// The pin of an offered item while its text stands unchanged in the field;
// otherwise the pin the user typed.
QString VyGPIOSetupHelper::pinName() const
{
    const QString text = ui->pinEdit->currentText();
    // Matches the full item text, so "LED (at PB3)" gives PB3 from the item's data. After any edit
    // nothing is found and the text itself counts as the pin.
    const int index = ui->pinEdit->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        const QString pin = ui->pinEdit->itemData(index).toString();
        // An item without a pin falls through to its own text, which is no pin name, so Ok stays
        // disabled.
        if (!pin.isEmpty())
            return pin.toUpper();
    }
    // Upper case matters because isPinName is case-sensitive and the name goes into the code as
    // returned.
    return text.toUpper();
}

// Tests what pinName() returns and not the visible text, because that is what code() writes: "LED
// (at PB3)" is no pin name, but its PB3 is.
void VyGPIOSetupHelper::updateOk()
{
    // Ok only for a whole pin: a half-typed one ("PA") or an offered item
    // without a usable pin would make a line that does not compile.
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!ui->pinEdit->currentText().isEmpty() &&
                                                           isPinName(pinName()));
}

// For PA5 in output mode with the other choices untouched the result is "PA5.MODE =
// GPIO_MODE_OUTPUT|GPIO_OTYPE_PP|GPIO_INIT_LOW;".
QString VyGPIOSetupHelper::code() const
{
    QStringList items;
    // Walk the buttons in a fixed order so the line is the same every time.
    const QList<QAbstractButton *> order = {
        ui->gpioTypeInput,  ui->gpioTypeOutput, ui->gpioTypeADC,     ui->gpioTypeInterrupt, ui->gpioTypePwmOutput,
        ui->gpioTypePwmInput, ui->gpioOutputPP, ui->gpioOutputOD,    ui->gpioEdgeRising,    ui->gpioEdgeFalling,
        ui->gpioPullUp,     ui->gpioPullDown,   ui->gpioModeSW,      ui->gpioAdcBinary,     ui->gpioIpwmFreq,
        ui->gpioInitHigh,   ui->gpioInitLow};
    for (QAbstractButton *button : order) {
        if (!button->isChecked())
            continue;
        auto *box = qobject_cast<QGroupBox *>(button->parentWidget());
        // A button stays checked while its group is disabled, so Low would otherwise add its flag
        // to an ADC line. Asking relative to the dialog makes the group's state count even when
        // the dialog itself is disabled. The mode buttons pass, as their box is never disabled
        // here.
        if (box && !box->isEnabledTo(this))
            continue;
        items << flags.value(button);
    }
    // Zero adds no item; a debounce of 20 adds "(20<<GPIO_INIT_EDGE_POS)". The spin box keeps its
    // value when the mode changes, hence the check of the group first.
    if (ui->debounceGroup->isEnabledTo(this) && ui->gpioEdgeTimeout->value() != 0)
        items << QStringLiteral("(%1<<GPIO_INIT_EDGE_POS)").arg(ui->gpioEdgeTimeout->value());
    if (ui->dutyGroup->isEnabledTo(this) && ui->pwmDuty->value() != 0)
        items << QStringLiteral("(%1<<GPIO_INIT_DUTY_POS)").arg(ui->pwmDuty->value());
    // With no items the expression becomes 0, so the assignment still has a right-hand side.
    const QString expression = items.isEmpty() ? QStringLiteral("0") : items.join(QLatin1Char('|'));
    return pinName() + QStringLiteral(".MODE = ") + expression + QLatin1Char(';');
}
