/*
 * Builds the widget tree of the preferences dialog in plain code. setupUi() creates the outer
 * layout, lets one helper per tab build its page and hands each page to the tab widget, then adds
 * the buttons. Widgets are made without texts; retranslateUi() puts those in afterwards, so it can
 * only run once all the widgets exist. The ranges of the spin boxes come from the Preferences
 * objects, while the stored values are filled in later by the dialog itself.
 */
#include "VyASMPreferencesForm.h"

#include "Preferences.h"
#include "QDirEdit.h"
#include "USBDeviceFilterBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Returns the object it was given with its type unchanged, so that making, naming and storing a
// widget fit into one statement.
template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// A spin box edits a preference within the range its readers hold it to.
void setRange(QSpinBox *spin, const Preferences::Number &preference)
{
    // A new QSpinBox allows 0 to 99 and cuts what it is given to that, so without this call a
    // larger stored value, such as a port of 8000, would show as 99.
    spin->setRange(preference.minimum, preference.maximum);
}

} // namespace

// The page is made without a parent and belongs to nobody until setupUi() adds it to the tab
// widget. Rows and boxes appear from top to bottom in the order they are added.
void Ui_VyASMPreferences::setupGeneralTab()
{
    generalTab = named(new QWidget(), "generalTab");
    generalLayout = named(new QVBoxLayout(generalTab), "generalLayout");
    generalForm = named(new QFormLayout(), "generalForm");
    // The default growth of fields depends on the platform's style; this makes them fill the width
    // everywhere.
    generalForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    langLabel = named(new QLabel(generalTab), "langLabel");
    // Left empty here: the dialog fills it when it reads the settings, so retranslateUi() has no
    // texts for it either.
    langCombo = named(new QComboBox(generalTab), "langCombo");
    generalForm->addRow(langLabel, langCombo);
    themeLabel = named(new QLabel(generalTab), "themeLabel");
    themeCombo = named(new QComboBox(generalTab), "themeCombo");
    // Empty rows as place holders: retranslateUi() sets texts by row number, and setItemText()
    // does nothing for a row that doesn't exist.
    themeCombo->addItem(QString());
    themeCombo->addItem(QString());
    generalForm->addRow(themeLabel, themeCombo);
    defaultDirLabel = named(new QLabel(generalTab), "defaultDirLabel");
    defaultDirEdit = named(new QDirEdit(generalTab), "defaultDirEdit");
    generalForm->addRow(defaultDirLabel, defaultDirEdit);
    pollLabel = named(new QLabel(generalTab), "pollLabel");
    pollLabel->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    pollSpin = named(new QSpinBox(generalTab), "pollSpin");
    setRange(pollSpin, Preferences::Poll);
    // Only the arrows and the wheel move by 10; a value in between can still be typed.
    pollSpin->setSingleStep(10);
    generalForm->addRow(pollLabel, pollSpin);
    autoShowLogCheck = named(new QCheckBox(generalTab), "autoShowLogCheck");
    // A single widget without a label spans both columns of the form.
    generalForm->addRow(autoShowLogCheck);
    generalLayout->addLayout(generalForm);

    deviceBox = named(new QGroupBox(generalTab), "deviceBox");
    deviceLayout = named(new QHBoxLayout(deviceBox), "deviceLayout");
    autoTimeSyncCheck = named(new QCheckBox(deviceBox), "autoTimeSyncCheck");
    deviceLayout->addWidget(autoTimeSyncCheck);
    generalLayout->addWidget(deviceBox);

    emuGroup = named(new QGroupBox(generalTab), "emuGroup");
    // The group's own check box is the on/off setting. Unchecked, it disables the port field
    // inside, but the dialog still saves the port's number.
    emuGroup->setCheckable(true);
    emuLayout = named(new QHBoxLayout(emuGroup), "emuLayout");
    emuPortLabel = named(new QLabel(emuGroup), "emuPortLabel");
    emuLayout->addWidget(emuPortLabel);
    emuPortSpin = named(new QSpinBox(emuGroup), "emuPortSpin");
    setRange(emuPortSpin, Preferences::EmulatorPort);
    // Has to follow setRange(), or the default would be cut to the old range. It stands until the
    // dialog puts in the stored port.
    emuPortSpin->setValue(Preferences::EmulatorPort.defaultValue());
    emuLayout->addWidget(emuPortSpin);
    emuLayout->addStretch(1);
    generalLayout->addWidget(emuGroup);

    debuggerBox = named(new QGroupBox(generalTab), "debuggerBox");
    debuggerLayout = named(new QHBoxLayout(debuggerBox), "debuggerLayout");
    dbgRunToMainCheck = named(new QCheckBox(debuggerBox), "dbgRunToMainCheck");
    debuggerLayout->addWidget(dbgRunToMainCheck);
    generalLayout->addWidget(debuggerBox);
    // Takes up the spare height, so the boxes stay together at the top of the page.
    generalLayout->addStretch(1);
}

void Ui_VyASMPreferences::setupConnectionTab()
{
    connTab = named(new QWidget(), "connTab");
    connLayout = named(new QVBoxLayout(connTab), "connLayout");
    usbFilter = named(new USBDeviceFilterBox(connTab), "usbFilter");
    // Together with the stretch factor of 1 below, this gives the device filter all the spare
    // height, which is why this page ends without a stretch of its own.
    usbFilter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    connLayout->addWidget(usbFilter, 1);
    scanTcpCheck = named(new QCheckBox(connTab), "scanTcpCheck");
    connLayout->addWidget(scanTcpCheck);
    connUdpGroup = named(new QGroupBox(connTab), "connUdpGroup");
    // Works like the emulator group: the title's check box is the setting, and clearing it
    // disables the port field.
    connUdpGroup->setCheckable(true);
    connUdpLayout = named(new QHBoxLayout(connUdpGroup), "connUdpLayout");
    udpMeshPortLabel = named(new QLabel(connUdpGroup), "udpMeshPortLabel");
    connUdpLayout->addWidget(udpMeshPortLabel);
    udpMeshPortSpin = named(new QSpinBox(connUdpGroup), "udpMeshPortSpin");
    setRange(udpMeshPortSpin, Preferences::MeshPort);
    udpMeshPortSpin->setValue(Preferences::MeshPort.defaultValue());
    connUdpLayout->addWidget(udpMeshPortSpin);
    connUdpLayout->addStretch(1);
    connLayout->addWidget(connUdpGroup);
}

void Ui_VyASMPreferences::setupEditorTab()
{
    editorTab = named(new QWidget(), "editorTab");
    editorLayout = named(new QVBoxLayout(editorTab), "editorLayout");
    // The form is made without a parent; adding it to the page's layout further down ties it to
    // the page.
    editorForm = named(new QFormLayout(), "editorForm");

    editorFontLabel = named(new QLabel(editorTab), "editorFontLabel");
    // A form row has one field, so the font and its size share a layout that fills it. Their
    // parent is the page, since a layout can't be a widget's parent.
    editorFontLayout = named(new QHBoxLayout(), "editorFontLayout");
    editorFontCombo = named(new QFontComboBox(editorTab), "editorFontCombo");
    // The font list takes the spare width and the size field keeps its own.
    editorFontLayout->addWidget(editorFontCombo, 1);
    editorFontSizeSpin = named(new QSpinBox(editorTab), "editorFontSizeSpin");
    setRange(editorFontSizeSpin, Preferences::EditorFontSize);
    editorFontLayout->addWidget(editorFontSizeSpin);
    editorForm->addRow(editorFontLabel, editorFontLayout);

    editorTabWidthLabel = named(new QLabel(editorTab), "editorTabWidthLabel");
    editorTabLayout = named(new QHBoxLayout(), "editorTabLayout");
    editorTabWidth = named(new QSpinBox(editorTab), "editorTabWidth");
    setRange(editorTabWidth, Preferences::EditorTabWidth);
    editorTabLayout->addWidget(editorTabWidth);
    editorSpacesCheck = named(new QCheckBox(editorTab), "editorSpacesCheck");
    editorTabLayout->addWidget(editorSpacesCheck);
    editorTabLayout->addStretch(1);
    editorForm->addRow(editorTabWidthLabel, editorTabLayout);

    editorThemeLabel = named(new QLabel(editorTab), "editorThemeLabel");
    editorThemeCombo = named(new QComboBox(editorTab), "editorThemeCombo");
    // Three empty rows for the texts of retranslateUi(). Their row numbers are what the dialog
    // stores, so the count and the order belong to the saved format.
    for (int i = 0; i < 3; ++i)
        editorThemeCombo->addItem(QString());
    editorForm->addRow(editorThemeLabel, editorThemeCombo);
    editorLayout->addLayout(editorForm);

    editorChecksLayout = named(new QHBoxLayout(), "editorChecksLayout");
    editorLeftColumn = named(new QVBoxLayout(), "editorLeftColumn");
    editorAutoParCheck = named(new QCheckBox(editorTab), "editorAutoParCheck");
    editorAutoIndentCheck = named(new QCheckBox(editorTab), "editorAutoIndentCheck");
    editorWordWrapCheck = named(new QCheckBox(editorTab), "editorWordWrapCheck");
    editorShowSpaceCheck = named(new QCheckBox(editorTab), "editorShowSpaceCheck");
    editorCleanWhitespaceCheck = named(new QCheckBox(editorTab), "editorCleanWhitespaceCheck");
    // The order in this list is the order on the page.
    for (QCheckBox *check : {editorAutoParCheck, editorAutoIndentCheck, editorWordWrapCheck, editorShowSpaceCheck,
                             editorCleanWhitespaceCheck})
        editorLeftColumn->addWidget(check);
    editorLeftColumn->addStretch(1);
    editorRightColumn = named(new QVBoxLayout(), "editorRightColumn");
    editorFindToggle = named(new QCheckBox(editorTab), "editorFindToggle");
    editorRightColumn->addWidget(editorFindToggle);
    // Each column ends in a stretch; without this one the single box here would not line up with
    // the first of the five boxes on the left.
    editorRightColumn->addStretch(1);
    editorChecksLayout->addLayout(editorLeftColumn);
    editorChecksLayout->addLayout(editorRightColumn);
    editorLayout->addLayout(editorChecksLayout);
    editorLayout->addStretch(1);
}

// Meant for one call on a dialog that has no layout yet. On return every pointer of the class is
// set and the texts are in the current language.
void Ui_VyASMPreferences::setupUi(QDialog *dialog)
{
    // A name the caller has already given is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("VyASMPreferences"));
    dialog->resize(522, 546);
    verticalLayout = named(new QVBoxLayout(dialog), "verticalLayout");
    tabWidget = named(new QTabWidget(dialog), "tabWidget");
    setupGeneralTab();
    // The tab widget takes ownership of the page. The title stays empty until retranslateUi()
    // finds the page again.
    tabWidget->addTab(generalTab, QString());
    setupConnectionTab();
    tabWidget->addTab(connTab, QString());
    setupEditorTab();
    tabWidget->addTab(editorTab, QString());
    verticalLayout->addWidget(tabWidget);

    buttonBox = named(new QDialogButtonBox(dialog), "buttonBox");
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout->addWidget(buttonBox);

    // Writes through nearly all the widget pointers, so it must come after the three tabs are
    // built.
    retranslateUi(dialog);
    // OK ends in QDialog::accept(), whose accepted signal makes the dialog save; Cancel goes
    // through reject() and sends no such signal.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    tabWidget->setCurrentIndex(0);
    // Looks up children by object name to connect slots of the form on_name_signal, so it has to
    // run after all of them are named.
    QMetaObject::connectSlotsByName(dialog);
}

// Sets texts only and leaves values and selections alone, so it can be run again after a change of
// language.
void Ui_VyASMPreferences::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(tr("ZorvIDE Preferences"));
    // Looks up the tab by its page, so a title stays with its page even if the tabs are put in
    // another order.
    tabWidget->setTabText(tabWidget->indexOf(generalTab), tr("General"));
    tabWidget->setTabText(tabWidget->indexOf(connTab), tr("Connection"));
    tabWidget->setTabText(tabWidget->indexOf(editorTab), tr("Editor"));

    langLabel->setText(tr("Language:"));
    themeLabel->setText(tr("Color theme:"));
    // Only the texts may change here: the dialog reads row 1 as dark, whatever it is called.
    themeCombo->setItemText(0, tr("Light"));
    themeCombo->setItemText(1, tr("Dark"));
    defaultDirLabel->setText(tr("Default project directory:"));
    pollLabel->setText(tr("Poll speed:"));
    // A suffix is only shown; value() still returns the bare number.
    pollSpin->setSuffix(tr("ms"));
    autoShowLogCheck->setText(tr("Automatically display log on error"));
    deviceBox->setTitle(tr("Device "));
    autoTimeSyncCheck->setText(tr("Automatically sync the MC clock upon connection"));
    emuGroup->setTitle(tr("Emulator"));
    emuPortLabel->setText(tr("Port:"));
    debuggerBox->setTitle(tr("Debugger"));
    dbgRunToMainCheck->setText(tr("Run to main when started / restarted"));

    scanTcpCheck->setText(tr("Remote TCP Devices"));
    connUdpGroup->setTitle(tr("Remote UDP Devices"));
    udpMeshPortLabel->setText(tr("Mesh port:"));

    editorFontLabel->setText(tr("Font:"));
    editorFontSizeSpin->setSuffix(tr("pt"));
    editorTabWidthLabel->setText(tr("Tab width:"));
    editorSpacesCheck->setText(tr("Use spaces"));
    editorThemeLabel->setText(tr("Theme:"));
    // The rows match the stored theme numbers 0, 1 and 2; swapping texts would change what an
    // already saved number means to the user.
    editorThemeCombo->setItemText(0, tr("Inherit"));
    editorThemeCombo->setItemText(1, tr("Lite"));
    editorThemeCombo->setItemText(2, tr("Dark"));
    editorAutoParCheck->setText(tr("Automatic parentheses completion"));
    editorAutoIndentCheck->setText(tr("Automatic indentation"));
    editorWordWrapCheck->setText(tr("Word wrap"));
    editorShowSpaceCheck->setText(tr("Visualize whitespace"));
    editorCleanWhitespaceCheck->setText(tr("Clean whitespace before compilation"));
    editorFindToggle->setText(tr("Make \"Find\" tool a toggle"));
}
