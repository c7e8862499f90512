// The RS485 setup dialog: tables in and out, address modes, settings round trip.
#include "RS485SetupDialog.h"
#include "SettingsSandbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

// Drives the RS485 setup dialog through its own widgets and compares them with the tables that
// setConfig() takes and config() returns, then with what saveSettings() and loadSettings() carry
// from one dialog to another. QtTest runs init() before each test slot and cleanup() after it, so
// a new SettingsSandbox exists before a test builds its first dialog. The dialogs are locals of
// the tests and are gone before cleanup() drops the sandbox.
class SetupDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_sandbox.reset(new SettingsSandbox); }
    void cleanup() { m_sandbox.reset(); }

    void formAndEmptyTable();
    void scanAllByMode();
    void tableOut();
    void settingsRoundTrip();

private:
    QScopedPointer<SettingsSandbox> m_sandbox;
};

void SetupDialogTest::formAndEmptyTable()
{
    RS485SetupDialog dialog;
    QCOMPARE(dialog.windowTitle(), QString("Serial Port Config"));
    QCOMPARE(dialog.baudCombo->count(), 17);
    QCOMPARE(dialog.baudCombo->itemText(11), QString("115200"));
    QVERIFY(dialog.baudCombo->isEditable());
    QCOMPARE(dialog.addressSpin->displayIntegerBase(), 16);
    QCOMPARE(dialog.addressSpin->prefix(), QString("0x"));
    // A value other than 0 first, so the 0 below shows that an empty table resets the address.
    dialog.addressSpin->setValue(9);
    dialog.setConfig(QVariantHash());
    QCOMPARE(dialog.addressSpin->value(), 0);
    QCOMPARE(dialog.baudCombo->currentText(), QString("115200"));
    QCOMPARE(dialog.parityCombo->currentText(), QString("None"));
    QCOMPARE(dialog.stopBitsCombo->currentText(), QString("1"));
    QVERIFY(!dialog.addressScanCheck->isChecked());
}

void SetupDialogTest::scanAllByMode()
{
    RS485SetupDialog dialog;
    dialog.addressSpin->setValue(0x21);
    // 255 stands for scanning all addresses here: it ticks the box, leaves 0x21 in the spin box,
    // and comes back from config() as 255.
    dialog.setConfig({{"RS485/Address", 255}});
    QVERIFY(dialog.addressScanCheck->isChecked());
    QCOMPARE(dialog.addressSpin->value(), 0x21);
    QCOMPARE(dialog.config().value("RS485/Address").toInt(), 255);

    RS485SetupDialog hidden;
    // With scanning off, 255 neither ticks the box nor replaces the address, so 5 stays.
    hidden.setScanning(false);
    QVERIFY(!hidden.scanning());
    hidden.addressSpin->setValue(5);
    hidden.setConfig({{"RS485/Address", 255}});
    QVERIFY(!hidden.addressScanCheck->isChecked());
    QCOMPARE(hidden.addressSpin->value(), 5);

    RS485SetupDialog modbus;
    // In mode 1 the scan value is 0, not 255, so an empty table ticks the box.
    modbus.setAddressMode(1);
    QCOMPARE(modbus.addressSpin->minimum(), 1);
    QCOMPARE(modbus.addressSpin->maximum(), 247);
    modbus.setConfig(QVariantHash());
    QVERIFY(modbus.addressScanCheck->isChecked());
    QCOMPARE(modbus.config().value("RS485/Address").toInt(), 0);
    modbus.addressScanCheck->setChecked(false);
    // 300 is above the range and ends at its maximum, 247.
    modbus.setConfig({{"RS485/Address", 300}});
    QCOMPARE(modbus.addressSpin->value(), 247);
}

void SetupDialogTest::tableOut()
{
    // The table holds codes, not combo indexes: parity indexes 0, 1, 2 give 0, 3, 2 and stop bit
    // indexes give 1, 3, 2. Baud text that is no number falls back to 115200.
    struct Case
    {
        QString baudText;
        int parityIndex;
        int stopIndex;
        uint baud;
        int parity;
        int stops;
    } cases[] = {
        {"250000", 1, 1, 250000, 3, 3},
        {"fast", 2, 2, 115200, 2, 2},
        {"9600", 0, 0, 9600, 0, 1},
    };
    for (const Case &c : cases) {
        RS485SetupDialog dialog;
        dialog.baudCombo->setCurrentText(c.baudText);
        dialog.parityCombo->setCurrentIndex(c.parityIndex);
        dialog.stopBitsCombo->setCurrentIndex(c.stopIndex);
        const QVariantHash table = dialog.config();
        QCOMPARE(table.value("RS485/Baud").toUInt(), c.baud);
        QCOMPARE(table.value("RS485/Parity").toInt(), c.parity);
        QCOMPARE(table.value("RS485/StopBits").toInt(), c.stops);
        QCOMPARE(table.value("RS485/FlowCtrl").toInt(), 0);
    }
}

void SetupDialogTest::settingsRoundTrip()
{
    {
        // This dialog is destroyed before the next one loads, so the values can only arrive
        // through the settings.
        RS485SetupDialog dialog;
        dialog.baudCombo->setCurrentText("57600");
        dialog.parityCombo->setCurrentIndex(2);
        dialog.stopBitsCombo->setCurrentIndex(1);
        dialog.addressScanCheck->setChecked(true);
        dialog.saveSettings("RS485");
    }
    RS485SetupDialog dialog;
    dialog.loadSettings("RS485");
    QCOMPARE(dialog.baudCombo->currentText(), QString("57600"));
    QCOMPARE(dialog.parityCombo->currentText(), QString("Even"));
    QCOMPARE(dialog.stopBitsCombo->currentText(), QString("1.5"));
    QVERIFY(dialog.addressScanCheck->isChecked());
    {
        // A second group keeps its own values: the scan box saved as ticked under "RS485" must not
        // show up here.
        RS485SetupDialog one;
        one.addressSpin->setValue(0x42);
        one.saveSettings("Other");
    }
    RS485SetupDialog other;
    other.loadSettings("Other");
    QCOMPARE(other.addressSpin->value(), 0x42);
    QVERIFY(!other.addressScanCheck->isChecked());
}

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(SetupDialogTest)
#include "tst_setupdialog.moc"
