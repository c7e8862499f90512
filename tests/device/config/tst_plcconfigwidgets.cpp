// The configuration record editors show a record and fill one back; the
// device selection dialog lists devices; pictures light and dark.
#include "ConnectionWidget.h"
#include "DarkMode.h"
#include "Gallery.h"
#include "PlcConfigNames.h"
#include "Scenario.h"
#include "SettingsSandbox.h"
#include "SystemTheme.h"
#include "VYPLCConfigV1Widget.h"
#include "VYPLCConfigV2Widget.h"
#include "Vy16AddressEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {
// The search goes through nested children and must match both the object name and the type; when
// either differs the result is null. The names used below are therefore part of what the widgets
// have to keep.
template <typename T>
T *child(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}
} // namespace

// Qt Test runs the private slots one by one, with init() before each. pictures() stays outside the
// slots because it takes an argument; the two look tests call it.
class PlcConfigWidgetsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ZORV_SCENARIO_INIT(); }
    void versionOneFillAndRead();
    void versionTwoFillAndRead();
    void selectionDialog();
    void lightLook() { pictures(false); }
    void darkLook() { pictures(true); }

private:
    void pictures(bool dark);
};

// One widget serves the three cases, so each setConfig() must overwrite what the former case left,
// including which of the two power controls is hidden.
void PlcConfigWidgetsTest::versionOneFillAndRead()
{
    VYPLCConfigV1Widget widget;
    auto *speed = child<QComboBox>(&widget, "cfg_radio_SpeedCombo");
    auto *power = child<QComboBox>(&widget, "cfg_radio_PowerCombo");
    auto *powerSpin = child<QSpinBox>(&widget, "cfg_radio_PowerSpin");
    auto *frequency = child<QSpinBox>(&widget, "cfg_radio_FrequencySpin");
    QCOMPARE(speed->count(), radioSpeedNames.size());
    QCOMPARE(power->count(), radioPowerNames.size());

    const struct
    {
        unsigned transport, speed, power;
        int speedIndex, powerIndex, powerSpin; // -1: that control hidden
    } cases[] = {
        {1, 7, 2, 7, 2, -1},
        {1, 5, 12, 5, 4, -1}, // power outside the list: fallback item 4
        {2, 3, 12, 3, -1, 12}, // SI4463 shows the raw level
    };
    for (const auto &c : cases) {
        CFG_V1::VYC_RFPLCCONFIG cfg;
        // Bits 12-14 of the header carry the transport and the other bits are kept: 2 << 12 puts
        // 0x2000 into the cleared field.
        cfg.Header = quint16((cfg.Header & ~0x7000) | (c.transport << 12));
        cfg.Address = 0x1234;
        cfg.setRadioFlags(c.speed, c.power, 200, false, true);
        widget.setConfig(cfg);
        QCOMPARE(child<Vy16AddressEdit>(&widget, "cfg_addressEdit")->address(), quint16(0x1234));
        QCOMPARE(speed->currentIndex(), c.speedIndex);
        // isHidden() is used because the widget is not shown: isVisible() would be false for both
        // controls, while isHidden() tells which one was hidden on purpose.
        QCOMPARE(power->isHidden(), c.powerIndex < 0);
        QCOMPARE(powerSpin->isHidden(), c.powerSpin < 0);
        if (c.powerIndex >= 0)
            QCOMPARE(power->currentIndex(), c.powerIndex);
        else
            QCOMPARE(powerSpin->value(), c.powerSpin);
        QCOMPARE(child<QSpinBox>(&widget, "cfg_radio_ChannelSpin")->value(), 200);
        QVERIFY(!child<QCheckBox>(&widget, "cfg_radio_initCheck")->isChecked());
        QVERIFY(child<QCheckBox>(&widget, "cfg_radio_remoteCheck")->isChecked());
    }
    // The cases don't assign RFreq themselves, so this is the value the record starts with, shown
    // as hex text with its prefix.
    QCOMPARE(frequency->text(), QStringLiteral("0x216276"));
    // The value needs 27 bits. The spin box cuts it to its 24-bit maximum, and fillConfig() later
    // stores that maximum in RFreq.
    frequency->setValue(0x7FFFFFF);
    QCOMPARE(frequency->value(), 0xFFFFFF);

    // Filling: only Address, RFreq and RFlags bits 0-16 change.
    CFG_V1::VYC_RFPLCCONFIG out;
    out.Header = 0x24B1; // SI4463: the raw power level is stored
    // Sets bits 17-31 beforehand, so the check after fillConfig() can show that they survive.
    out.RFlags |= 0xFFFE0000u;
    out.ASMBin = 77;
    // 20 is 0b10100. The control accepts it, but the record has room for four bits, so 0b0100 = 4
    // arrives.
    powerSpin->setValue(20);
    child<QCheckBox>(&widget, "cfg_radio_initCheck")->setChecked(true);
    widget.fillConfig(out);
    QCOMPARE(out.Address, quint16(0x1234));
    QCOMPARE(out.power(), 4u); // low 4 bits of 20
    QVERIFY(out.init());
    QCOMPARE(out.RFlags & 0xFFFE0000u, 0xFFFE0000u);
    QCOMPARE(out.ASMBin, 77u);
    QCOMPARE(out.Header, quint16(0x24B1));
    QCOMPARE(out.RFreq, 0xFFFFFFu);
    // 15 is the largest level that fits four bits and comes through whole.
    powerSpin->setValue(15);
    widget.fillConfig(out);
    QCOMPARE(out.power(), 15u);

    QSignalSpy info(&widget, &VYPLCConfigV1Widget::info);
    child<QToolButton>(&widget, "infoTool")->click();
    child<QToolButton>(&widget, "infoTool")->click();
    QCOMPARE(info.count(), 2);

    // The list has an item 7 but no item 9, so the first call takes the fallback 5 and the second
    // takes the index it asked for.
    QComboBox box;
    box.addItems(radioSpeedNames);
    selectComboIndex(&box, 9, 5);
    QCOMPARE(box.currentIndex(), 5);
    selectComboIndex(&box, 7, 5);
    QCOMPARE(box.currentIndex(), 7);
}

void PlcConfigWidgetsTest::versionTwoFillAndRead()
{
    VYPLCConfigV2Widget widget;
    CFG_V2::VYC_RFPLCCONFIG cfg;
    cfg.Address = 0x0BAD;
    widget.setConfig(cfg);
    // The edit replaces the address loaded from cfg, so 0x0BAD must not show up in the result.
    child<Vy16AddressEdit>(&widget, "cfg_addressEdit")->setAddress(0x0123);
    CFG_V2::VYC_RFPLCCONFIG out;
    out.Header = 0x0492;
    out.ASMBin = 5;
    widget.fillConfig(out);
    // The numbers are stored low byte first: 0x0492 gives 92 04, the edited address 0x0123 gives
    // 23 01, and 5 leads the remaining four bytes. Header and ASMBin come from out itself, not
    // from the widget.
    QCOMPARE(out.serialize(), QByteArray::fromHex("9204230105000000"));
    QSignalSpy info(&widget, &VYPLCConfigV2Widget::info);
    child<QToolButton>(&widget, "infoTool")->click();
    QCOMPARE(info.count(), 1);
}

void PlcConfigWidgetsTest::selectionDialog()
{
    SettingsSandbox sandbox;
    ConnectionWidget dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Device Selection"));
    auto *buttons = child<QDialogButtonBox>(&dialog, "buttonBox");
    // Until a device is selected there is nothing to accept: the buttons are off and kind() is -1.
    QVERIFY(!buttons->isEnabled());
    QCOMPARE(dialog.kind(), -1);
    dialog.addDevices(1, {VyHalDeviceInfo{"COM3", "M", "P", "S"}});
    dialog.addDevices(2, {VyHalDeviceInfo{"127.0.0.1:5542", "ZORV-Platform", "Emulator", "EMU-0000000000"}});
    auto *list = child<QListWidget>(&dialog, "deviceList");
    QCOMPARE(list->item(0)->text(), QStringLiteral("COM3\nM:P\nS (Serial port)"));
    QVERIFY(dialog.selectDevice("127.0.0.1:5542"));
    QVERIFY(buttons->isEnabled());
    QCOMPARE(dialog.kind(), 2);
    QCOMPARE(dialog.device(), QStringLiteral("127.0.0.1:5542"));
    QVERIFY(!dialog.nrst());
    QCOMPARE(ConnectionWidget::kindIcon(3), QStringLiteral("close_fullscreen"));
    QCOMPARE(ConnectionWidget::kindName(7), QStringLiteral("Other"));
    // A double click accepts.
    dialog.show();
    // The list must be laid out on screen before visualItemRect() gives a usable place to click.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPoint itemCentre = list->visualItemRect(list->item(0)).center();
    // Item rectangles are in viewport coordinates, so the events go to the viewport. The clicks
    // also move the selection from the emulator to the first row, which is why COM3 is expected at
    // the end.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, itemCentre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, itemCentre);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.device(), QStringLiteral("COM3"));
}

void PlcConfigWidgetsTest::pictures(bool dark)
{
    SettingsSandbox sandbox;
    // The query has to be in place before setupDarkMode() runs, because this test expects its
    // answer to decide the mode. It captures dark by value, so it does not depend on this call's
    // stack.
    SystemTheme::setQuery([dark] { return dark; });
    setupDarkMode(nullptr, "DarkMode");
    QCOMPARE(isDarkMode(), dark);
    Gallery gallery(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    VYPLCConfigV1Widget v1;
    CFG_V1::VYC_RFPLCCONFIG cfg;
    cfg.Address = 0x0042;
    v1.setConfig(cfg);
    QVERIFY(!gallery.save(&v1, QStringLiteral("device-config-v1")).isEmpty());
    VYPLCConfigV2Widget v2;
    QVERIFY(!gallery.save(&v2, QStringLiteral("device-config-v2")).isEmpty());
    ConnectionWidget selection;
    selection.addDevices(2, {VyHalDeviceInfo{"127.0.0.1:5542", "ZORV-Platform", "Emulator", "EMU-0000000000"}});
    selection.addDevices(1, {VyHalDeviceInfo{"/dev/ttyUSB0", "Velmora", "IO PLC", "0001"}});
    // Selecting comes after both lists are added, and makes the picture show a chosen row with the
    // buttons enabled.
    selection.selectDevice("127.0.0.1:5542");
    QVERIFY(!gallery.save(&selection, QStringLiteral("device-selection")).isEmpty());
}

// The macro creates the application object that widgets need, then runs the slots. Since Q_OBJECT
// stands in a .cpp file, the moc output has to be included after it.
QTEST_MAIN(PlcConfigWidgetsTest)
#include "tst_plcconfigwidgets.moc"
