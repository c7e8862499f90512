/*
 * Moves the preferences between the settings store and the widgets of the form. The constructor
 * builds the form, connects the saving and fills the widgets, in that order; a later accept of the
 * dialog copies every widget back. Reading and writing go through the same objects of the
 * Preferences namespace, so a setting added to one method needs its counterpart in the other.
 * Combo boxes for themes are stored by row, which ties this code to the row order the form sets
 * up.
 */
#include "VyASMPreferences.h"

#include "DialogHook.h"
#include "Preferences.h"
#include "QDirEdit.h"
#include "USBDeviceFilterBox.h"
#include "UiLanguages.h"
#include "VyASMPreferencesForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLocale>
#include <QPixmapCache>
#include <QSettings>
#include <QSpinBox>

VyASMPreferences::VyASMPreferences(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::VyASMPreferences)
{
    ui->setupUi(this);
    // The list is cut to fixed-width fonts before readSettings() selects the stored one in it.
    ui->editorFontCombo->setFontFilters(QFontComboBox::MonospacedFonts);
    // QDialog emits accepted while it handles the accept, so the store already holds the new
    // values when exec() returns to the caller.
    connect(this, &QDialog::accepted, this, &VyASMPreferences::writeSettings);
    readSettings();
}

VyASMPreferences::~VyASMPreferences()
{
    // Frees only the object that holds the pointers; the widgets are children of the dialog and go
    // with it.
    delete ui;
}

void VyASMPreferences::readSettings()
{
    using namespace Preferences;
    QSettings settings;
    // The box loads its own state; writeSettings() passes the same "USB", so the two must change
    // together.
    ui->usbFilter->load(&settings, QString(), QStringLiteral("USB"));

    ui->dbgRunToMainCheck->setChecked(DebugRunToMain.read(settings));
    ui->emuGroup->setChecked(EmulatorEnabled.read(settings));
    ui->emuPortSpin->setValue(EmulatorPort.read(settings));
    ui->autoTimeSyncCheck->setChecked(TimeSync.read(settings));

    // Row 0 is light and row 1 is dark; writeSettings() turns row 1 back into true.
    ui->themeCombo->setCurrentIndex(DarkMode.read(settings) ? 1 : 0);

    ui->defaultDirEdit->setText(ProjectDirectory.read(settings));

    fillLanguageCombo(&settings, ui->langCombo);

    ui->scanTcpCheck->setChecked(TcpScan.read(settings));
    ui->connUdpGroup->setChecked(UdpScan.read(settings));
    ui->udpMeshPortSpin->setValue(MeshPort.read(settings));
    ui->pollSpin->setValue(Poll.read(settings));
    ui->autoShowLogCheck->setChecked(LogShow.read(settings));

    ui->editorFontCombo->setCurrentFont(QFont(EditorFont.read(settings)));

    ui->editorFontSizeSpin->setValue(EditorFontSize.read(settings));
    ui->editorAutoParCheck->setChecked(EditorAutoParentheses.read(settings));
    ui->editorAutoIndentCheck->setChecked(EditorAutoIndent.read(settings));
    ui->editorTabWidth->setValue(EditorTabWidth.read(settings));
    ui->editorSpacesCheck->setChecked(EditorUseSpaces.read(settings));
    ui->editorWordWrapCheck->setChecked(EditorWordWrap.read(settings));
    ui->editorShowSpaceCheck->setChecked(EditorVisualizeSpaces.read(settings));
    ui->editorCleanWhitespaceCheck->setChecked(EditorCleanSpaces.read(settings));
    ui->editorFindToggle->setChecked(EditorFindToggle.read(settings));

    // The stored number is the row itself: 0, 1 or 2 in the order the form gives the items.
    ui->editorThemeCombo->setCurrentIndex(EditorTheme.read(settings));
}

void VyASMPreferences::writeSettings()
{
    using namespace Preferences;
    QSettings settings;
    ui->usbFilter->save(&settings, QStringLiteral("USB"));

    DebugRunToMain.write(settings, ui->dbgRunToMainCheck->isChecked());
    EmulatorEnabled.write(settings, ui->emuGroup->isChecked());
    EmulatorPort.write(settings, ui->emuPortSpin->value());
    TimeSync.write(settings, ui->autoTimeSyncCheck->isChecked());
    ProjectDirectory.write(settings, ui->defaultDirEdit->text());
    DarkMode.write(settings, ui->themeCombo->currentIndex() == 1);

    QString language;
    // Row 0 stands for no language of its own and stores an empty string; another row stores its
    // locale's name, such as "de_DE".
    if (ui->langCombo->currentIndex() != 0)
        language = ui->langCombo->currentData(Qt::UserRole).toLocale().name();
    // Only a real change of language is told: "System" saved over the system
    // locale's own name (as the first start stores it) changes nothing.
    const QString oldLanguage = settings.value(Language.name()).toString();
    if (uiLanguageCode(oldLanguage) != uiLanguageCode(language))
        DialogHook::warning(this, tr("Change Language"), tr("Language will be changed after an application restart."));
    // Must follow the comparison above, which needs the name stored before this save.
    Language.write(settings, language);

    TcpScan.write(settings, ui->scanTcpCheck->isChecked());
    UdpScan.write(settings, ui->connUdpGroup->isChecked());
    MeshPort.write(settings, ui->udpMeshPortSpin->value());
    Poll.write(settings, ui->pollSpin->value());
    LogShow.write(settings, ui->autoShowLogCheck->isChecked());
    EditorFont.write(settings, ui->editorFontCombo->currentFont().family());
    EditorFontSize.write(settings, ui->editorFontSizeSpin->value());
    EditorTabWidth.write(settings, ui->editorTabWidth->value());
    EditorUseSpaces.write(settings, ui->editorSpacesCheck->isChecked());
    EditorVisualizeSpaces.write(settings, ui->editorShowSpaceCheck->isChecked());
    EditorCleanSpaces.write(settings, ui->editorCleanWhitespaceCheck->isChecked());
    EditorAutoParentheses.write(settings, ui->editorAutoParCheck->isChecked());
    EditorAutoIndent.write(settings, ui->editorAutoIndentCheck->isChecked());
    EditorWordWrap.write(settings, ui->editorWordWrapCheck->isChecked());
    EditorFindToggle.write(settings, ui->editorFindToggle->isChecked());

    // The stored number as it stands, not held to the range: a theme out of
    // range is replaced, and the cached pixmaps go with it.
    const int theme = ui->editorThemeCombo->currentIndex();
    // A stored 7 can't equal a row of the three-item combo, so the cache is cleared and the 7 is
    // overwritten below. The comparison has to come before that write.
    if (settings.value(EditorTheme.name(), EditorTheme.fallback).toInt() != theme)
        QPixmapCache::clear();
    EditorTheme.write(settings, theme);
}
