// The device link's dialogs: the cipher key dialog, the device filter box
// (down to the line settings of a real pseudo-terminal opened by the serial
// messenger) and the remote connection wizard.
#include "DialogHook.h"
#include "DialogRecorder.h"
#include "PtyPair.h"
#include "RemoteConnectionWizard.h"
#include "SettingsSandbox.h"
#include "USBDeviceFilterBox.h"
#include "VyASMGetKey.h"
#include "VyHalUartMessenger.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include <cstring>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// Exercises the dialogs through their real child widgets, looked up by object name, and checks
// what they hand back: key bytes, stored settings, or wizard fields and pages. Functions ending in
// _data supply the rows for the test of the same name. Each run gets its own settings sandbox, so
// a test starts with empty QSettings and stores what it needs itself. The serial test goes one
// step further: the filter box saves, the messenger opens a pseudo-terminal, and the line is read
// back from the terminal driver.
Q_DECLARE_METATYPE(VyHalKey)

namespace {

// Takes at most eight bytes; a shorter input leaves the rest of the key zero.
VyHalKey keyOf(const QByteArray &bytes)
{
    VyHalKey key{};
    for (int i = 0; i < 8 && i < bytes.size(); ++i)
        key[size_t(i)] = quint8(bytes[i]);
    return key;
}

// The search goes through all levels below the parent and needs both the type and the object name
// to match. A miss is logged with the name, so a renamed widget can be told from a wrong value.
template <typename T>
T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

} // namespace

// QtTest calls init and cleanup around each data row as well as around each plain test, so rows
// don't see each other's settings.
class DeviceDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_sandbox.reset(new SettingsSandbox); }
    void cleanup() { m_sandbox.reset(); }

    void keyDialogShowsTheKeyInItsForm_data();
    void keyDialogShowsTheKeyInItsForm();
    void keyDialogValidatorsFollowTheFormat();
    void keyDialogReadsTheEdit_data();
    void keyDialogReadsTheEdit();
    void keyDialogRunsModally();

    void filterBoxDefaults();
    void filterBoxRoundTrip();
    void filterBoxKeepsItemsForUnknownValues();
    void filterBoxSettingsReachTheSerialLine();

    void wizardNeedsAnAddress();
    void wizardAcceptsOnlyNumericAddresses_data();
    void wizardAcceptsOnlyNumericAddresses();
    void wizardFields();

private:
    // Dropped in cleanup, after the test function has returned, so the QSettings objects local to
    // a test are gone before their sandbox is.
    QScopedPointer<SettingsSandbox> m_sandbox;
};

// Key dialog -------------------------------------------------------------------------

void DeviceDialogsTest::keyDialogShowsTheKeyInItsForm_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<QString>("text");
    // Holds a space and a tilde, the first and last printable ASCII characters, so both ends of
    // the range count as text.
    QTest::newRow("printable") << QByteArray("Zorv 1~!") << true << "Zorv 1~!";
    // One byte that can't be shown as a character puts the whole key in hex, in upper-case digits.
    QTest::newRow("zero byte") << QByteArray::fromHex("00112233445566ff") << false << "00112233445566FF";
    // Seven letters don't help: 0x80 is past ASCII, so the letters appear as 61 to 67 too.
    QTest::newRow("high byte") << QByteArray("abcdefg\x80") << false << "6162636465666780";
}

void DeviceDialogsTest::keyDialogShowsTheKeyInItsForm()
{
    QFETCH(QByteArray, key);
    QFETCH(bool, ascii);
    QFETCH(QString, text);
    VyASMGetKey dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Setup Encryption Key"));
    dialog.setKey(keyOf(key));
    QCOMPARE(child<QRadioButton>(&dialog, "asciiRadio")->isChecked(), ascii);
    QCOMPARE(child<QRadioButton>(&dialog, "hexRadio")->isChecked(), !ascii);
    auto *edit = child<QLineEdit>(&dialog, "keyEdit");
    QCOMPARE(edit->text(), text);
    // The secret is not shown until the user edits it.
    QCOMPARE(edit->echoMode(), QLineEdit::PasswordEchoOnEdit);

    // The raw-array form shows the same.
    VyASMGetKey raw;
    const VyHalKey bytes = keyOf(key);
    // This form gets a bare pointer without a size, so the array behind it must hold a full key of
    // eight bytes.
    raw.setKey(bytes.data());
    QCOMPARE(child<QLineEdit>(&raw, "keyEdit")->text(), text);
}

void DeviceDialogsTest::keyDialogValidatorsFollowTheFormat()
{
    VyASMGetKey dialog;
    dialog.show();
    auto *edit = child<QLineEdit>(&dialog, "keyEdit");
    auto *hex = child<QRadioButton>(&dialog, "hexRadio");
    auto *ascii = child<QRadioButton>(&dialog, "asciiRadio");
    // The zero byte forces the hex form, so the click on the ASCII button below is a real switch.
    dialog.setKey(keyOf(QByteArray::fromHex("0001020304050607")));
    QVERIFY(hex->isChecked());

    ascii->click();
    QVERIFY(edit->text().isEmpty()); // switching empties the edit
    edit->setFocus();
    QTest::keyClicks(edit, "abcdefghi");
    QCOMPARE(edit->text(), QStringLiteral("abcdefgh")); // a ninth character is refused
    QTest::keyClicks(edit, "\t");

    hex->click();
    QVERIFY(edit->text().isEmpty());
    edit->setFocus();
    // The letters g to o are not hex digits and are dropped one by one, which leaves the ten
    // digits.
    QTest::keyClicks(edit, "0g1h2i3j4k5l6m7n8o9");
    QCOMPARE(edit->text(), QStringLiteral("0123456789")); // no other characters
    QTest::keyClicks(edit, "abcdef12345");
    // Ten digits are there and eleven more are typed; the edit stops at 16, two for each key byte.
    QCOMPARE(edit->text().size(), 16);
}

void DeviceDialogsTest::keyDialogReadsTheEdit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("expected");
    // Must equal the key the test starts from, since a refused text has to leave the caller's key
    // as it was.
    const QByteArray old("oldkey!!");
    QTest::newRow("lower-case hex") << "0011aabbccddeeff" << true << QByteArray::fromHex("0011aabbccddeeff");
    QTest::newRow("upper-case hex") << "0011AABBCCDDEEFF" << true << QByteArray::fromHex("0011aabbccddeeff");
    // Eight characters are taken as the key bytes themselves, 16 hex digits as two digits per
    // byte.
    QTest::newRow("eight characters") << "p4ss w0r" << true << QByteArray("p4ss w0r");
    QTest::newRow("empty") << "" << false << old;
    QTest::newRow("seven characters") << "1234567" << false << old;
    // All valid hex digits, but 14 is neither 8 nor 16, so no shortened key is made of them.
    QTest::newRow("fourteen hex digits") << "0011aabbccddee" << false << old;
    // The length is right at eight characters, but Cyrillic letters have no single-byte Latin-1
    // value to put in a key.
    QTest::newRow("not latin-1") << QString::fromUtf8("ключключ") << false << old;
}

void DeviceDialogsTest::keyDialogReadsTheEdit()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QByteArray, expected);
    VyASMGetKey dialog;
    // setText goes past the edit's validator, so key() has to judge the text itself. The radio
    // buttons are not touched, and both forms must be read all the same.
    child<QLineEdit>(&dialog, "keyEdit")->setText(text);
    VyHalKey key = keyOf("oldkey!!");
    QCOMPARE(dialog.key(key), valid);
    QCOMPARE(key, keyOf(expected));

    uchar raw[8];
    // Filled beforehand, because the failing rows check that the array is left alone.
    std::memcpy(raw, keyOf("oldkey!!").data(), 8);
    QCOMPARE(dialog.key(raw), valid);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(raw), 8), expected);
}

void DeviceDialogsTest::keyDialogRunsModally()
{
    // The main window's order: set the key, run the dialog, read it back.
    VyHalKey key = keyOf("Zorv 1~!");
    // Accepting comes first, so the second round starts from the key just read and ends with
    // Cancel.
    for (bool accept : {true, false}) {
        VyASMGetKey dialog;
        dialog.setKey(key);
        DialogRecorder answerer;
        // The answer has to be queued before exec, which blocks until the dialog is closed.
        answerer.answer([accept](QDialog *box) {
            auto *edit = box->findChild<QLineEdit *>(QStringLiteral("keyEdit"));
            // The first key is printable and opens in ASCII form, so the format must be changed
            // before hex digits are typed.
            box->findChild<QRadioButton *>(QStringLiteral("hexRadio"))->click();
            edit->setFocus();
            QTest::keyClicks(edit, "a1b2c3d4e5f60718");
            auto *buttons = box->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            // Read after the click, so the value is the one the button produced.
            return box->result();
        });
        const int result = DialogHook::exec(&dialog);
        // Zero pending means the queued answer was used, so the result comes from this dialog and
        // its button.
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(answerer.unexpectedCount(), 0);
        QCOMPARE(answerer.records().last().title, QStringLiteral("Setup Encryption Key"));
        QCOMPARE(result, accept ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // The key is read only after acceptance; this caller's check is what makes Cancel keep the
        // old key.
        if (result == QDialog::Accepted)
            QVERIFY(dialog.key(key));
    }
    QCOMPARE(key, keyOf(QByteArray::fromHex("a1b2c3d4e5f60718")));
}

// Device filter box ----------------------------------------------------------------------

void DeviceDialogsTest::filterBoxDefaults()
{
    USBDeviceFilterBox box;
    QCOMPARE(box.title(), QStringLiteral("Device Filter"));
    QSettings settings;
    // The caller gives the default product name and the settings group for the USB values; the
    // serial values have a group of their own.
    box.load(&settings, QString(), QStringLiteral("USB"));
    auto *vid = child<QSpinBox>(&box, "vidSpin");
    auto *pid = child<QSpinBox>(&box, "pidSpin");
    // Shown in hex without leading zeros, so 0x0483 reads 0x483.
    QCOMPARE(vid->text(), QStringLiteral("0x483"));
    QCOMPARE(pid->text(), QStringLiteral("0xa26a"));
    QVERIFY(child<QCheckBox>(&box, "vendorCheck")->isChecked());
    QCOMPARE(child<QLineEdit>(&box, "vendorEdit")->text(), QStringLiteral("Velmora"));
    // A name's check box follows its text: with no stored product and no default, it is off and
    // the edit is empty.
    QVERIFY(!child<QCheckBox>(&box, "productCheck")->isChecked());
    QVERIFY(child<QLineEdit>(&box, "productEdit")->text().isEmpty());
    QCOMPARE(child<QComboBox>(&box, "uartSpeedCombo")->currentText(), QStringLiteral("115200"));
    QCOMPARE(child<QComboBox>(&box, "uartFlowCombo")->currentText(), QStringLiteral("None"));
    QVERIFY(child<QLineEdit>(&box, "uartBlackList")->toolTip().endsWith("\"ttyS*;ttyACM0\""));

    // The default product name passed by the caller counts as a product.
    USBDeviceFilterBox named;
    named.load(&settings, QStringLiteral("IO DFU"), QStringLiteral("USB"));
    QVERIFY(child<QCheckBox>(&named, "productCheck")->isChecked());
    QCOMPARE(child<QLineEdit>(&named, "productEdit")->text(), QStringLiteral("IO DFU"));

    // Nothing was written by loading.
    QVERIFY(settings.allKeys().isEmpty());
}

void DeviceDialogsTest::filterBoxRoundTrip()
{
    QSettings settings;
    {
        USBDeviceFilterBox box;
        box.load(&settings, QStringLiteral("Prod"), QStringLiteral("USB"));
        child<QSpinBox>(&box, "vidSpin")->setValue(0x10000); // one above 16 bits is accepted
        child<QSpinBox>(&box, "pidSpin")->setValue(0x1234);
        child<QCheckBox>(&box, "vendorCheck")->setChecked(false);
        child<QLineEdit>(&box, "productEdit")->setText(QStringLiteral("ZORV-X"));
        child<QComboBox>(&box, "uartSpeedCombo")->setCurrentText(QStringLiteral("460800"));
        child<QComboBox>(&box, "uartFlowCombo")->setCurrentIndex(2);
        child<QLineEdit>(&box, "uartBlackList")->setText(QStringLiteral("ttyS*;ttyACM0"));
        // Saved and destroyed within the block, so the checks below see the settings and not the
        // widgets.
        box.save(&settings, QStringLiteral("USB"));
    }
    QCOMPARE(settings.value("USB/VID").toInt(), 0x10000);
    QCOMPARE(settings.value("USB/PID").toInt(), 0x1234);
    QCOMPARE(settings.value("USB/Vendor").toString(), QString()); // unchecked: empty
    QCOMPARE(settings.value("USB/Product").toString(), QStringLiteral("ZORV-X"));
    // The speed is stored as the number itself, the flow control as the index in its list.
    QCOMPARE(settings.value("Serial/Baud").toUInt(), 460800u);
    QCOMPARE(settings.value("Serial/FlowCtrl").toInt(), 2);
    QCOMPARE(settings.value("Serial/BlackList").toString(), QStringLiteral("ttyS*;ttyACM0"));
    // Just these two groups, so saving leaves nothing elsewhere in the settings.
    QCOMPARE(settings.childGroups(), (QStringList{"Serial", "USB"}));
    QStringList usbKeys = settings.allKeys().filter(QRegularExpression("^USB/"));
    usbKeys.sort();
    QCOMPARE(usbKeys, (QStringList{"USB/PID", "USB/Product", "USB/VID", "USB/Vendor"}));

    USBDeviceFilterBox again;
    again.load(&settings, QStringLiteral("Prod"), QStringLiteral("USB"));
    QCOMPARE(child<QSpinBox>(&again, "vidSpin")->value(), 0x10000);
    // A stored empty vendor is not the same as a missing one: the default "Velmora" must not come
    // back after the user turned the filter off.
    QVERIFY(!child<QCheckBox>(&again, "vendorCheck")->isChecked());
    QVERIFY(child<QLineEdit>(&again, "vendorEdit")->text().isEmpty());
    QVERIFY(child<QCheckBox>(&again, "productCheck")->isChecked());
    QCOMPARE(child<QComboBox>(&again, "uartSpeedCombo")->currentText(), QStringLiteral("460800"));
    // Index 2 from the first box, seen as its text.
    QCOMPARE(child<QComboBox>(&again, "uartFlowCombo")->currentText(), QStringLiteral("Software"));
}

// Values that are not in the lists fall back to 9600 and no flow control. Saving then writes what
// is shown, so the stored 1200 and 7 are replaced even if the user changed nothing.
void DeviceDialogsTest::filterBoxKeepsItemsForUnknownValues()
{
    QSettings settings;
    settings.setValue("Serial/Baud", 1200);
    settings.setValue("Serial/FlowCtrl", 7);
    USBDeviceFilterBox box;
    box.load(&settings, QString(), QStringLiteral("USB"));
    QCOMPARE(child<QComboBox>(&box, "uartSpeedCombo")->currentText(), QStringLiteral("9600"));
    QCOMPARE(child<QComboBox>(&box, "uartFlowCombo")->currentText(), QStringLiteral("None"));
    box.save(&settings, QStringLiteral("USB"));
    QCOMPARE(settings.value("Serial/Baud").toUInt(), 9600u);
    QCOMPARE(settings.value("Serial/FlowCtrl").toInt(), 0);
}

void DeviceDialogsTest::filterBoxSettingsReachTheSerialLine()
{
    PtyPair pty;
    // Some systems can't provide a pseudo-terminal; that skips the test and doesn't fail it.
    if (!pty.failure().isEmpty())
        QSKIP(qPrintable(pty.failure()));

    struct Case
    {
        const char *speedText;
        int flowIndex;
        // termios speed constants are codes and need not equal the baud rate, so the expected
        // constant stands beside the text.
        speed_t speed;
        // The second case runs on the same terminal after hardware flow control was on, so it also
        // shows that the flag is cleared again.
        bool hardwareFlow;
    } cases[] = {{"57600", 1, B57600, true}, {"9600", 0, B9600, false}};
    for (const Case &c : cases) {
        {
            QSettings settings;
            USBDeviceFilterBox box;
            box.load(&settings, QString(), QStringLiteral("USB"));
            child<QComboBox>(&box, "uartSpeedCombo")->setCurrentText(QString::fromLatin1(c.speedText));
            child<QComboBox>(&box, "uartFlowCombo")->setCurrentIndex(c.flowIndex);
            box.save(&settings, QStringLiteral("USB"));
        }
        // The messenger is given nothing but the path; speed and flow control reach it through the
        // saved settings, so it must be opened after save.
        VyHalUartMessenger messenger;
        QVERIFY2(messenger.open(pty.devicePath()), qPrintable(messenger.errorString()));

        // The line as the terminal driver has it now.
        const int fd = ::open(pty.devicePath().toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        termios line{};
        // Line settings belong to the terminal and not to a descriptor, so a second one sees what
        // the messenger set. They are read while the messenger still has the line open.
        const int got = tcgetattr(fd, &line);
        ::close(fd);
        // Checked after the descriptor is closed, because a failing QCOMPARE returns from the
        // function at once and would leak it.
        QCOMPARE(got, 0);
        QCOMPARE(cfgetospeed(&line), c.speed);
        QCOMPARE((line.c_cflag & CRTSCTS) != 0, c.hardwareFlow);
        messenger.close();
    }
}

// Remote connection wizard ---------------------------------------------------------------------

void DeviceDialogsTest::wizardNeedsAnAddress()
{
    RemoteConnectionWizard wizard(RemoteConnectionWizard::TCP);
    wizard.show();
    QAbstractButton *next = wizard.button(QWizard::NextButton);
    QVERIFY(!next->isEnabled());
    auto *edit = child<QLineEdit>(&wizard, "addressEdit");
    edit->setFocus();
    // A single letter is enough here: the button depends on the edit not being empty, and the form
    // of the address is judged when Next is clicked.
    QTest::keyClicks(edit, "x");
    QVERIFY(next->isEnabled());
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(!next->isEnabled());
}

void DeviceDialogsTest::wizardAcceptsOnlyNumericAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("passes");
    QTest::newRow("ipv4") << "192.168.0.10" << true;
    QTest::newRow("loopback") << "127.0.0.1" << true;
    QTest::newRow("ipv6") << "fe80::1" << true;
    QTest::newRow("ipv6 loopback") << "::1" << true;
    // Names are refused even if they would resolve; the address must be written as numbers.
    QTest::newRow("host name") << "localhost" << false;
    QTest::newRow("domain") << "device.example.org" << false;
    // 256 is one more than an octet can hold.
    QTest::newRow("octet too big") << "192.168.0.256" << false;
    // The port has its own field and is not accepted as part of the address.
    QTest::newRow("with port") << "192.168.0.10:5542" << false;
}

void DeviceDialogsTest::wizardAcceptsOnlyNumericAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, passes);
    RemoteConnectionWizard wizard(RemoteConnectionWizard::TCP);
    wizard.show();
    wizard.setAddress(address, 5542);
    // Kept before the click, because a refused address shows only in the wizard staying on this
    // page.
    const int first = wizard.currentId();
    wizard.button(QWizard::NextButton)->click();
    QCOMPARE(wizard.currentId() != first, passes);
    QCOMPARE(wizard.currentPage()->title(), passes ? QStringLiteral("Remote Device") : QStringLiteral("Remote Address"));
}

void DeviceDialogsTest::wizardFields()
{
    RemoteConnectionWizard tcp(RemoteConnectionWizard::TCP);
    // The field starts from the constructor argument, so a caller can read it without the user
    // choosing a protocol.
    QCOMPARE(tcp.field("tcp").toBool(), true);
    QCOMPARE(tcp.field("port").toInt(), 0);
    tcp.setAddress(QStringLiteral("10.0.0.2"), 65535);
    QCOMPARE(tcp.field("address").toString(), QStringLiteral("10.0.0.2"));
    // The highest port number must pass through the spin box uncut; a QSpinBox stops at 99 unless
    // its range is widened.
    QCOMPARE(tcp.field("port").toInt(), 65535);
    QCOMPARE(child<QSpinBox>(&tcp, "portSpin")->value(), 65535);

    RemoteConnectionWizard udp(RemoteConnectionWizard::UDP);
    QCOMPARE(udp.field("tcp").toBool(), false);
    QVERIFY(child<QRadioButton>(&udp, "udpRadio")->isChecked());
    // The two buttons exclude each other, and the field follows the click, not the protocol given
    // to the constructor.
    child<QRadioButton>(&udp, "tcpRadio")->click();
    QCOMPARE(udp.field("tcp").toBool(), true);
    QVERIFY(!child<QRadioButton>(&udp, "udpRadio")->isChecked());
}

// Widgets need an application object, which this main creates before it runs the tests. The moc
// include after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(DeviceDialogsTest)
#include "tst_devicedialogs.moc"
