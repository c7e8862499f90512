// Pictures of the device link's dialogs in the light and the dark look, for
// a person to look at. The look is process-wide: one process per look.
#include "DarkMode.h"
#include "Gallery.h"
#include "RemoteConnectionWizard.h"
#include "Scenario.h"
#include "SettingsSandbox.h"
#include "SystemTheme.h"
#include "USBDeviceFilterBox.h"
#include "VyASMGetKey.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

// Both slots go through renderAll, which draws the same five pictures each time, so the light and
// dark sets can be compared one by one.
class DeviceGalleryTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ZORV_SCENARIO_INIT(); }

    void lightLook() { renderAll(false); }
    void darkLook() { renderAll(true); }

private:
    void renderAll(bool dark);
    void save(QWidget *widget, const QString &name);

    QScopedPointer<Gallery> m_gallery;
};

void DeviceGalleryTest::save(QWidget *widget, const QString &name)
{
    // A failed check returns from this helper only; renderAll goes on to the next picture with the
    // test already marked as failed.
    const QString path = m_gallery->save(widget, name);
    QVERIFY2(!path.isEmpty() && QFile::exists(path), qPrintable(name));
}

void DeviceGalleryTest::renderAll(bool dark)
{
    SettingsSandbox sandbox;
    SystemTheme::setQuery([dark] { return dark; });
    setupDarkMode(nullptr, "DarkMode");
    // The query must be set before setupDarkMode. If the look did not take effect, the run ends
    // here, before a picture is saved under the wrong look.
    QCOMPARE(isDarkMode(), dark);
    m_gallery.reset(new Gallery(dark ? "dark" : "light"));

    VyASMGetKey hexKey;
    hexKey.setKey(VyHalKey{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77});
    save(&hexKey, "device-key-hex");
    VyASMGetKey asciiKey;
    asciiKey.setKey(VyHalKey{'Z', 'o', 'r', 'v', ' ', 'k', 'e', 'y'});
    save(&asciiKey, "device-key-ascii");

    QSettings settings;
    USBDeviceFilterBox filter;
    filter.load(&settings, QString(), QStringLiteral("USB"));
    save(&filter, "device-filter");

    RemoteConnectionWizard wizard(RemoteConnectionWizard::UDP);
    wizard.setAddress(QStringLiteral("192.168.0.10"), 5542);
    save(&wizard, "remote-wizard-address");
    // click() runs its slots before it returns, so the next save shows the page this wizard
    // reached from the address set above.
    wizard.button(QWizard::NextButton)->click();
    save(&wizard, "remote-wizard-device");
}

QTEST_MAIN(DeviceGalleryTest)
#include "tst_devicegallery.moc"
