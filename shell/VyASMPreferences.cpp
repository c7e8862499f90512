#include "VyASMPreferences.h"

#include "DialogHook.h"
#include "EmulatorPort.h"
#include "QDirEdit.h"
#include "USBDeviceFilterBox.h"
#include "UiLanguages.h"
#include "VyASMPreferencesForm.h"
#include "ZorvProject.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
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
    ui->editorFontCombo->setFontFilters(QFontComboBox::MonospacedFonts);
    connect(this, &QDialog::accepted, this, &VyASMPreferences::writeSettings);
    readSettings();
}

VyASMPreferences::~VyASMPreferences()
{
    delete ui;
}

void VyASMPreferences::readSettings()
{
    QSettings settings;
    ui->usbFilter->load(&settings, QString(), QStringLiteral("USB"));

    ui->dbgRunToMainCheck->setChecked(settings.value(QStringLiteral("DbgToMain"), true).toBool());
    ui->emuGroup->setChecked(settings.value(QStringLiteral("RemoteTCP/EMUEnabled"), true).toBool());
    ui->emuPortSpin->setValue(VyDevice::emulatorPort(settings));
    ui->autoTimeSyncCheck->setChecked(settings.value(QStringLiteral("TimeSync"), false).toBool());

    ui->themeCombo->setCurrentIndex(settings.value(QStringLiteral("DarkMode"), false).toBool() ? 1 : 0);

    ui->defaultDirEdit->setText(settings.value(QStringLiteral("Directory"), ZorvProject::defaultDirectory()).toString());

    fillLanguageCombo(&settings, ui->langCombo);

    ui->scanTcpCheck->setChecked(settings.value(QStringLiteral("RemoteTCP/Scan"), false).toBool());
    ui->connUdpGroup->setChecked(settings.value(QStringLiteral("RemoteUDP/Scan"), false).toBool());
    ui->udpMeshPortSpin->setValue(settings.value(QStringLiteral("RemoteUDP/MeshPort"), 54242).toInt());
    // An unsigned read may not fit an int; the spin box clamps what fits.
    const uint poll = settings.value(QStringLiteral("Poll"), 500).toUInt();
    ui->pollSpin->setValue(int(qMin<uint>(poll, uint(ui->pollSpin->maximum()))));
    ui->autoShowLogCheck->setChecked(settings.value(QStringLiteral("LogShow"), true).toBool());

    const QString fixedFamily = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    ui->editorFontCombo->setCurrentFont(QFont(settings.value(QStringLiteral("Editor/Font"), fixedFamily).toString()));

    ui->editorFontSizeSpin->setValue(
        settings.value(QStringLiteral("Editor/FontSize"), QApplication::font().pointSize()).toInt());
    ui->editorAutoParCheck->setChecked(settings.value(QStringLiteral("Editor/AutoPar"), true).toBool());
    ui->editorAutoIndentCheck->setChecked(settings.value(QStringLiteral("Editor/AutoIndent"), true).toBool());
    ui->editorTabWidth->setValue(settings.value(QStringLiteral("Editor/TabWidth"), 4).toInt());
    ui->editorSpacesCheck->setChecked(settings.value(QStringLiteral("Editor/UseSpaces"), true).toBool());
    ui->editorWordWrapCheck->setChecked(settings.value(QStringLiteral("Editor/WordWrap"), false).toBool());
    ui->editorShowSpaceCheck->setChecked(settings.value(QStringLiteral("Editor/VisualizeSpaces"), false).toBool());
    ui->editorCleanWhitespaceCheck->setChecked(settings.value(QStringLiteral("Editor/CleanSpaces"), false).toBool());
    ui->editorFindToggle->setChecked(settings.value(QStringLiteral("Editor/FindToggle"), false).toBool());

    const int theme = settings.value(QStringLiteral("Editor/Theme"), 0).toInt();
    ui->editorThemeCombo->setCurrentIndex(theme == 1 || theme == 2 ? theme : 0);
}

void VyASMPreferences::writeSettings()
{
    QSettings settings;
    ui->usbFilter->save(&settings, QStringLiteral("USB"));

    settings.setValue(QStringLiteral("DbgToMain"), ui->dbgRunToMainCheck->isChecked());
    settings.setValue(QStringLiteral("RemoteTCP/EMUEnabled"), ui->emuGroup->isChecked());
    settings.setValue(QStringLiteral("RemoteTCP/EMUPort"), ui->emuPortSpin->value());
    settings.setValue(QStringLiteral("TimeSync"), ui->autoTimeSyncCheck->isChecked());
    settings.setValue(QStringLiteral("Directory"), ui->defaultDirEdit->text());
    settings.setValue(QStringLiteral("DarkMode"), ui->themeCombo->currentIndex() == 1);

    QString language;
    if (ui->langCombo->currentIndex() != 0)
        language = ui->langCombo->currentData(Qt::UserRole).toLocale().name();
    // Only a real change of language is told: "System" saved over the system
    // locale's own name (as the first start stores it) changes nothing.
    const QString oldLanguage = settings.value(QStringLiteral("UI/Language")).toString();
    if (uiLanguageCode(oldLanguage) != uiLanguageCode(language))
        DialogHook::warning(this, tr("Change Language"), tr("Language will be changed after an application restart."));
    settings.setValue(QStringLiteral("UI/Language"), language);

    settings.setValue(QStringLiteral("RemoteTCP/Scan"), ui->scanTcpCheck->isChecked());
    settings.setValue(QStringLiteral("RemoteUDP/Scan"), ui->connUdpGroup->isChecked());
    settings.setValue(QStringLiteral("RemoteUDP/MeshPort"), ui->udpMeshPortSpin->value());
    settings.setValue(QStringLiteral("Poll"), ui->pollSpin->value());
    settings.setValue(QStringLiteral("LogShow"), ui->autoShowLogCheck->isChecked());
    settings.setValue(QStringLiteral("Editor/Font"), ui->editorFontCombo->currentFont().family());
    settings.setValue(QStringLiteral("Editor/FontSize"), ui->editorFontSizeSpin->value());
    settings.setValue(QStringLiteral("Editor/TabWidth"), ui->editorTabWidth->value());
    settings.setValue(QStringLiteral("Editor/UseSpaces"), ui->editorSpacesCheck->isChecked());
    settings.setValue(QStringLiteral("Editor/VisualizeSpaces"), ui->editorShowSpaceCheck->isChecked());
    settings.setValue(QStringLiteral("Editor/CleanSpaces"), ui->editorCleanWhitespaceCheck->isChecked());
    settings.setValue(QStringLiteral("Editor/AutoPar"), ui->editorAutoParCheck->isChecked());
    settings.setValue(QStringLiteral("Editor/AutoIndent"), ui->editorAutoIndentCheck->isChecked());
    settings.setValue(QStringLiteral("Editor/WordWrap"), ui->editorWordWrapCheck->isChecked());
    settings.setValue(QStringLiteral("Editor/FindToggle"), ui->editorFindToggle->isChecked());

    const int theme = ui->editorThemeCombo->currentIndex();
    if (settings.value(QStringLiteral("Editor/Theme"), 0).toInt() != theme)
        QPixmapCache::clear();
    settings.setValue(QStringLiteral("Editor/Theme"), theme);
}
