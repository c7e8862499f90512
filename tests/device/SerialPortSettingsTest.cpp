/*
 * Checks how stored numbers become the settings of an open QSerialPort, using a pseudo terminal as
 * the line. Each test fills an INI file or a hash, applies it to the pty's device end, then
 * compares both the port and what is left in the settings. The file-based path may write defaults
 * back, while the hash-based path leaves the test's settings empty. Without a working pty pair the
 * tests are skipped.
 */
#include "PtyPair.h"
#include "TestSupport.h"

#include "SerialPortSettings.h"

#include <QSerialPort>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SerialPortSettingsTest : public ::testing::Test
{
protected:
    // A skip in SetUp() keeps the test body from running, so no test works with an empty device
    // path.
    void SetUp() override
    {
        if (!pty.failure().isEmpty())
            GTEST_SKIP() << pty.failure().toStdString();
    }

    // Must stay above settings: members are initialised in the order of declaration, and settings
    // takes its file name from this directory.
    QTemporaryDir dir;
    PtyPair pty;
    QSettings settings{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
};

} // namespace

// The baud rate decides for the whole group: with it missing, even the valid parity 2 and 7 data
// bits are overwritten by the defaults 0 and 8.
TEST_F(SerialPortSettingsTest, MissingBaudWritesAllDefaultsBeforeApplying)
{
    settings.setValue("Serial/Parity", 2);
    settings.setValue("Serial/Bits", 7);
    QSerialPort port;
    ASSERT_TRUE(SerialPortSettings::applySettings(pty.devicePath(), &settings, "Serial", &port))
        << port.errorString().toStdString();
    EXPECT_EQ(settings.value("Serial/Baud").toUInt(), 115200u);
    EXPECT_EQ(settings.value("Serial/Parity").toInt(), 0);
    EXPECT_EQ(settings.value("Serial/Bits").toInt(), 8);
    EXPECT_EQ(settings.value("Serial/FlowCtrl").toInt(), 0);
    EXPECT_EQ(settings.value("Serial/StopBits").toInt(), 1);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.openMode(), QIODevice::ReadWrite);
    EXPECT_EQ(port.baudRate(), 115200);
    EXPECT_EQ(port.parity(), QSerialPort::NoParity);
    EXPECT_EQ(port.dataBits(), QSerialPort::Data8);
}

TEST_F(SerialPortSettingsTest, ValuesOutsideTheAcceptedSetFallBackAndAreStored)
{
    struct Case {
        const char *key;
        int stored;
        int fallback;
    };
    // The values lie just outside the accepted sets or in a gap: 4 and 9 around the data bits 5 to
    // 8, and parity 1, which QSerialPort does not define. Only the bad key falls back; a baud rate
    // of 9600, unlike the default 115200, shows that the others are not reset.
    const Case cases[] = {{"Parity", 1, 0}, {"Bits", 9, 8}, {"StopBits", 0, 1}, {"FlowCtrl", 3, 0},
                          {"Parity", -2, 0}, {"Bits", 4, 8}, {"StopBits", 4, 1}};
    for (const Case &c : cases) {
        settings.clear();
        SerialPortSettings::writeDefaults(&settings, "Serial");
        settings.setValue("Serial/Baud", 9600);
        settings.setValue(QStringLiteral("Serial/") + c.key, c.stored);
        // Its destructor closes the line at the end of each round, so the next case can open it
        // again.
        QSerialPort port;
        ASSERT_TRUE(SerialPortSettings::applySettings(pty.devicePath(), &settings, "Serial", &port)) << c.key;
        EXPECT_EQ(settings.value(QStringLiteral("Serial/") + c.key).toInt(), c.fallback) << c.key;
        EXPECT_EQ(settings.value("Serial/Baud").toInt(), 9600) << c.key;
        EXPECT_EQ(port.baudRate(), 9600) << c.key;
        EXPECT_EQ(port.parity(), QSerialPort::NoParity) << c.key;
        EXPECT_EQ(port.dataBits(), QSerialPort::Data8) << c.key;
        EXPECT_EQ(port.stopBits(), QSerialPort::OneStop) << c.key;
        EXPECT_EQ(port.flowControl(), QSerialPort::NoFlowControl) << c.key;
    }
}

TEST_F(SerialPortSettingsTest, AcceptedValuesAreAppliedAsStored)
{
    settings.setValue("Serial/Baud", 57600);
    settings.setValue("Serial/Parity", 2);
    settings.setValue("Serial/Bits", 7);
    settings.setValue("Serial/FlowCtrl", 2);
    settings.setValue("Serial/StopBits", 2);
    QSerialPort port;
    ASSERT_TRUE(SerialPortSettings::applySettings(pty.devicePath(), &settings, "Serial", &port));
    EXPECT_EQ(port.baudRate(), 57600);
    EXPECT_EQ(port.parity(), QSerialPort::EvenParity);
    EXPECT_EQ(port.dataBits(), QSerialPort::Data7);
    EXPECT_EQ(port.flowControl(), QSerialPort::SoftwareControl);
    EXPECT_EQ(port.stopBits(), QSerialPort::TwoStop);
    EXPECT_EQ(settings.value("Serial/Parity").toInt(), 2);
}

// With no baud rate stored, a successful call would write the defaults. Their absence shows that a
// refused port name leaves the settings alone.
TEST_F(SerialPortSettingsTest, UnknownPortChangesNothing)
{
    const QString regularFile = dir.filePath(QStringLiteral("settings.ini"));
    settings.sync();
    for (const QString &name : {QStringLiteral("no-such-port-xyz"), QStringLiteral("/dev/no-such-tty-xyz"),
                                regularFile, QString()}) {
        QSerialPort port;
        EXPECT_FALSE(SerialPortSettings::applySettings(name, &settings, "Serial", &port)) << name.toStdString();
        EXPECT_FALSE(port.isOpen());
        EXPECT_FALSE(settings.contains("Serial/Baud")) << "no defaults written for " << name.toStdString();
    }
}

TEST_F(SerialPortSettingsTest, ApplyHashUsesDefaultsForMissingKeysAndStoresNothing)
{
    QSerialPort port;
    ASSERT_TRUE(SerialPortSettings::applyHash(pty.devicePath(), {}, "RS485", &port));
    EXPECT_EQ(port.baudRate(), 115200);
    EXPECT_EQ(port.parity(), QSerialPort::NoParity);
    EXPECT_EQ(port.dataBits(), QSerialPort::Data8);
    EXPECT_EQ(port.flowControl(), QSerialPort::NoFlowControl);
    EXPECT_EQ(port.stopBits(), QSerialPort::OneStop);
    // QSerialPort opens a line exclusively, so the second port could not open it while this one
    // holds it.
    port.close();

    QSerialPort odd;
    // Stored numbers are QSerialPort's enum values, not counts: StopBits 3 means one and a half.
    // Bits 9 is refused and becomes 8.
    ASSERT_TRUE(SerialPortSettings::applyHash(pty.devicePath(), {{"RS485/Baud", 19200}, {"RS485/Parity", 3},
                                                                 {"RS485/Bits", 9}, {"RS485/StopBits", 3}},
                                              "RS485", &odd));
    EXPECT_EQ(odd.baudRate(), 19200);
    EXPECT_EQ(odd.parity(), QSerialPort::OddParity);
    EXPECT_EQ(odd.dataBits(), QSerialPort::Data8);
    EXPECT_EQ(odd.stopBits(), QSerialPort::OneAndHalfStop);
    EXPECT_TRUE(settings.allKeys().isEmpty());
}
