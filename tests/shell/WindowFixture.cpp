/*
 * Creates the main window and gives it a peer by one of three routes: connectEmulator() goes
 * through the selection dialog, connectTo() starts the connection sequence on a new TCP messenger,
 * and attachEmulatorPeer() hands over a messenger to a process started here. The window and its
 * probe are made and dropped together, so a null m_window also means no probe. The port stored by
 * useEmulator() tells openWindow() to configure the emulator, which lets the two be called in
 * either order.
 */
#include "WindowFixture.h"

#include "ConnectionWidget.h"
#include "DarkMode.h"
#include "QMaterialIcon.h"
#include "TestSupport.h"
#include "VyASMWindowForm.h"
#include "VyHalTCPMessenger.h"
#include "WindowProbe.h"
#include "ZorvDisassembler.h"
#include "ZorvLocalDebugger.h"
#include "ZorvProject.h"
#include "ZorvProjectWindow.h"

#include <QAbstractSocket>
#include <QAction>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTextBrowser>

#include <csignal>
#include <sys/types.h>

namespace {

const QString Zdb = QStringLiteral(ZORV_ZDB_PROGRAM);

// Listening on port 0 makes the system pick a free port. The probe server closes on return, so the
// emulator can bind the number afterwards; 0 means failure.
int freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// "Connected to" in the window's language: the Russian scenarios connect too.
QString connectedText()
{
    // Keeps what stands before the placeholder, so the untranslated text gives "Connected to " and
    // matches whatever device name follows it in the log.
    return QCoreApplication::translate("VyASMWindow", "Connected to %1").section(QStringLiteral("%1"), 0, 0);
}

} // namespace

WindowFixture::WindowFixture()
    : m_sandbox(std::make_unique<SettingsSandbox>()), m_dialogs(std::make_unique<DialogRecorder>())
{
}

WindowFixture::~WindowFixture()
{
    // The fixture owns the peer's messenger, so the window has to drop its pointer before it is
    // deleted.
    if (m_window && m_peerMessenger)
        VyASMWindowProbe::detach(*m_window);
    // The window goes first, while its device, the dialog recorder and the sandbox still exist: a
    // dialog opened during closing is still answered, and settings written then still land in the
    // sandbox.
    destroyWindow();
    m_device.reset();
    stopEmulatorPeer();
    m_dialogs.reset();
    m_sandbox.reset();
}

bool WindowFixture::isValid() const
{
    return m_sandbox->isValid() && m_work.isValid();
}

void WindowFixture::useLook(bool dark)
{
    QSettings().setValue(QStringLiteral("DarkMode"), dark);
    QCommandLineParser parser;
    addDarkModeOption(&parser);
    // Only a program name is parsed, so no dark mode option is set and the look comes from the
    // setting written above.
    parser.parse({QStringLiteral("ZorvIDE")});
    setupDarkMode(&parser, QStringLiteral("DarkMode"));
    QMaterialIcon::instance()->setDarkMode(isDarkMode());
}

VyASMWindow &WindowFixture::openWindow(const WindowOptions &options)
{
    m_window = std::make_unique<VyASMWindow>();
    m_probe = std::make_unique<VyASMWindowDeviceProbe>(m_window.get());
    // A move the exchange refuses leaves a sequence in its old state: the
    // test fails where it happens, whatever it checks afterwards.
    QObject::connect(&m_probe->exchange(), &DeviceExchange::moveRefused, m_window.get(),
                     [](DeviceOperations::OperationState from, DeviceOperations::OperationState to) {
                         const QString message = QStringLiteral("the device exchange refused the move from %1 to %2")
                                                     .arg(DeviceOperations::stateName(from),
                                                          DeviceOperations::stateName(to));
                         QTest::qFail(qPrintable(message), __FILE__, __LINE__);
                     });
    if (options.shortWaits)
        m_probe->shortenWaits();
    if (options.replyTimeoutMs > 0)
        m_probe->replyTimer().setInterval(options.replyTimeoutMs);
    // A port is set only if useEmulator() ran before the window existed; otherwise that method
    // configures the open window itself.
    if (m_emulatorPort) {
        m_probe->emulator()->setProgram(Zdb);
        // A child that ignores the break is killed within the test's waits.
        m_probe->emulator()->setStopWait(5000);
        m_probe->disassembler()->setProgram(Zdb);
    }
    if (options.show) {
        if (!options.size.isEmpty())
            m_window->resize(options.size);
        m_window->show();
    }
    return *m_window;
}

void WindowFixture::destroyWindow()
{
    if (!m_window)
        return;
    // The probe was built on the window's pointer, so it goes before the window.
    m_probe.reset();
    m_window.reset();
}

void WindowFixture::resetDialogs()
{
    // The old recorder must be gone before the new one is made. A plain assignment would construct
    // the new one first, and the old one's destructor would then clear the handler just installed.
    m_dialogs.reset();
    m_dialogs = std::make_unique<DialogRecorder>();
}

QString WindowFixture::log() const
{
    return m_window ? m_probe->log() : QString();
}

bool WindowFixture::idle() const
{
    return m_window && m_probe->state() == VyASMWindow::Idle;
}

// ---- The local emulator ----

bool WindowFixture::useEmulator()
{
    m_emulatorPort = freeLoopbackPort();
    if (!m_emulatorPort)
        return false;
    QSettings().setValue(QStringLiteral("RemoteTCP/EMUPort"), m_emulatorPort);
    if (m_window) {
        m_probe->emulator()->setProgram(Zdb);
        m_probe->emulator()->setStopWait(5000);
        m_probe->disassembler()->setProgram(Zdb);
    }
    return true;
}

bool WindowFixture::connectEmulator(int limitMs)
{
    m_chosenDevice.clear();
    // Queued before the action is triggered, because the dialog is answered while it runs. The
    // choice is read before accepting and left untouched, so the dialog's default is used.
    m_dialogs->answer([this](QDialog *dialog) {
        if (auto *selection = qobject_cast<ConnectionWidget *>(dialog))
            m_chosenDevice = selection->device();
        dialog->accept();
        return int(QDialog::Accepted);
    });
    // Earlier connections leave their line in the log, so lines are counted: with one there
    // already, the wait below ends only at the second.
    const int connectedBefore = log().count(connectedText());
    m_probe->ui()->actionConnect->trigger();
    const bool connected = waitUntil(
        [&] {
            return m_probe->messenger() && idle() && m_probe->vmRunState() != VyASMWindow::VmUnknown &&
                   log().count(connectedText()) > connectedBefore;
        },
        limitMs);
    if (!connected)
        qWarning("no connection to the emulator; the log:\n%s", qPrintable(log()));
    return connected;
}

bool WindowFixture::emulatorRunning() const
{
    return m_window && m_probe->emulator()->state() != QProcess::NotRunning;
}

qint64 WindowFixture::emulatorPid() const
{
    return m_window ? m_probe->emulator()->processId() : 0;
}

// ---- A scripted device ----

FakeDevice &WindowFixture::device()
{
    if (!m_device)
        m_device = std::make_unique<FakeDevice>();
    return *m_device;
}

bool WindowFixture::connectTo(const FakeDevice &peer, bool nrst)
{
    // Deleted here if the connection fails; after success the pointer is handed to startSequence()
    // and not touched again.
    auto *messenger = new VyHalTCPMessenger;
    QSignalSpy connected(messenger, &VyHalAbstractMessenger::connected);
    // The signal may arrive during open(), before wait() starts listening, so the spy's count is
    // looked at first.
    if (!messenger->open(peer.device()) || !(connected.count() || connected.wait(5000))) {
        delete messenger;
        return false;
    }
    m_probe->startSequence(messenger, nrst);
    return true;
}

// ---- velmora-zdb run by the fixture ----

bool WindowFixture::attachEmulatorPeer()
{
    if (!m_window || !QFileInfo(Zdb).isExecutable())
        return false;
    const int port = freeLoopbackPort();
    m_peer.start(Zdb, {"-e", "-l", "info", "--log-emu", "-p", QString::number(port)});
    if (!m_peer.waitForStarted(5000))
        return false;
    // Ends the child's standard input, so it reads end of file there instead of waiting for input.
    m_peer.closeWriteChannel();
    const QString address = QStringLiteral("127.0.0.1:%1").arg(port);
    QDeadlineTimer deadline(10000);
    // The process may not be listening yet when it has started, so connecting is retried with a
    // new messenger for up to 10 seconds, or until the process ends.
    while (!deadline.hasExpired() && m_peer.state() != QProcess::NotRunning) {
        auto attempt = std::make_unique<VyHalTCPMessenger>();
        bool connected = false;
        QObject::connect(attempt.get(), &VyHalAbstractMessenger::connected, [&connected] { connected = true; });
        attempt->open(address);
        // UnknownSocketError counts as no error so far. A refused connection thus ends this
        // attempt early instead of using up its full second.
        waitUntil([&] { return connected || attempt->error() != QAbstractSocket::UnknownSocketError; }, 1000);
        if (connected) {
            m_peerMessenger = std::move(attempt);
            break;
        }
        // The condition is never true, so this is a pause of 100 ms between attempts.
        waitUntil([] { return false; }, 100);
    }
    if (!m_peerMessenger)
        return false;
    // The device address: control request 1/0, answered from port 1.
    VyHalPacket request;
    request.setDstPort(1);
    request.setSrcPort(2);
    request.setPayload(QByteArray::fromHex("010000"), VyHalKey{});
    if (!m_peerMessenger->send(request) || !waitUntil([&] { return m_peerMessenger->pendingCount() > 0; }, 10000))
        return false;
    const QByteArray reply = m_peerMessenger->takePacket().payload();
    // Three bytes repeat the command and argument and two carry the address, low byte first: 01 00
    // 00 42 00 gives 0x0042.
    if (reply.size() != 5)
        return false;
    m_peerAddress = quint16(quint8(reply.at(3)) | quint8(reply.at(4)) << 8);
    // The peer is reached directly, so its address serves as both device and relay address.
    VyASMWindowProbe::attach(*m_window, m_peerMessenger.get(), m_peerAddress, m_peerAddress);
    return true;
}

QString WindowFixture::peerLog()
{
    return QString::fromLatin1(m_peer.readAllStandardError());
}

// Ends velmora-zdb with the console break, killed if it does not stop.
void WindowFixture::stopEmulatorPeer()
{
    // The connection is dropped before its process is stopped. The member is also null after a
    // failed attach, and the process may still need ending then.
    m_peerMessenger.reset();
    if (m_peer.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_peer.processId()), SIGINT);
    if (!m_peer.waitForFinished(5000)) {
        m_peer.kill();
        m_peer.waitForFinished(5000);
    }
}

// ---- A project ----

bool WindowFixture::openProject(const QString &name, const QByteArray &source, const QString &scriptName)
{
    if (!m_window || !m_work.isValid())
        return false;
    const QString script = m_work.filePath(scriptName);
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size())
        return false;
    // Closing flushes the script to disk before the project is created from its path.
    file.close();
    // This project object serves only to write the project file; the window then loads its own
    // from that path.
    std::unique_ptr<ZorvProject> project(
        ZorvProject::create(script, {}, name, QString(), QStringLiteral("sys://Emulator.zbsp")));
    const QString path = m_work.filePath(name + QStringLiteral(".zcpro"));
    return project->save(path) && m_window->openProject(path);
}

bool WindowFixture::build()
{
    m_probe->ui()->actionBuild->trigger();
    // The flag is read as soon as trigger() returns, without a wait, so the build has to finish
    // within the action.
    const bool compiled = m_probe->ui()->projectPage->compiled;
    if (!compiled)
        qWarning("the project did not build; the log:\n%s", qPrintable(log()));
    return compiled;
}

bool WindowFixture::openBuiltProject(const QString &name)
{
    // The script calls twice(20), so total is 40, and adding 0 keeps the loop condition true. The
    // VM therefore goes on running after the line is printed, until something stops it.
    return openProject(name,
                       "#define PC_TX 0x41200000\n"
                       "var twice(var n)\n{\n    return n + n;\n}\n"
                       "var main()\n{\n    var total = twice(20);\n"
                       "    sprintf(PC_TX, \"Fake test says %d\\n\", total);\n"
                       "    while (total) {\n        total = total + 0;\n    }\n    return total;\n}\n") &&
           build();
}
