#include "HIDDfu.h"

#include "DarkMode.h"
#include "DfuPackage.h"
#include "DfuResources.h"
#include "DfuStatus.h"
#include "DialogHook.h"
#include "DropArea.h"
#include "GroupBoxTitleStyle.h"
#include "HIDProxy.h"
#include "HIDProxyDesktop.h"
#include "Preferences.h"
#include "QAutoCloseMessageBox.h"
#include "QMaterialIcon.h"
#include "UARTCommunicator.h"
#include "hiddfu_runner.h"
#include "hiddfu_usb_geometry.h"
#include "hiddfu_usb_worker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtEndian>

namespace {

const char *const Manufacturer = "Velmora";

QToolButton *toolButton(QWidget *parent, const char *name, const QString &toolTip, const char *glyph)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QStringLiteral("..."));
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    QMaterialIcon::instance()->setButtonIcon(QLatin1String(glyph), button);
    return button;
}

QString latin1UpToZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromLatin1(zero >= 0 ? bytes.left(zero) : bytes);
}

// Reads the rest of the file, at most max + 1 bytes, in pieces: memory
// grows with what is there, and a rest longer than max shows as one without
// being read whole. False on a read error.
bool readRest(QFile *file, qint64 max, QByteArray *bytes)
{
    constexpr qint64 Piece = 64 * 1024;
    bytes->clear();
    while (bytes->size() <= max) {
        const QByteArray piece = file->read(qMin<qint64>(Piece, max + 1 - bytes->size()));
        if (piece.isEmpty())
            break;
        bytes->append(piece);
    }
    return file->error() == QFileDevice::NoError;
}

} // namespace

class HIDDfu::WaitScope
{
public:
    explicit WaitScope(HIDDfu *window)
        : m_window(window)
    {
        ++m_window->m_nestedWaits;
    }
    ~WaitScope()
    {
        if (--m_window->m_nestedWaits == 0 && m_window->m_deleteWhenUnwound) {
            m_window->m_deleteWhenUnwound = false;
            m_window->deleteLater();
        }
    }
    WaitScope(const WaitScope &) = delete;
    WaitScope &operator=(const WaitScope &) = delete;

private:
    HIDDfu *m_window;
};

HIDDfu::HIDDfu(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    if ((flags & Qt::WindowType_Mask) == Qt::Dialog) {
        m_windowMode = DialogMode;
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowModality(Qt::WindowModal);
    } else if (flags & Qt::Window) {
        m_windowMode = ApplicationMode;
    }
    buildForm();
    m_searchTimer.setInterval(500);
    connect(&m_searchTimer, &QTimer::timeout, this, &HIDDfu::connectDfu);
    QMetaObject::connectSlotsByName(this);
}

void HIDDfu::buildForm()
{
    setObjectName(QStringLiteral("HIDDfu"));
    setWindowTitle(tr("Firmware Updater"));
    setWindowIcon(QIcon(QStringLiteral(":/dfu/images/dfu_icon.ico")));
    resize(400, 300);
    setStyleSheet(isDarkMode() ? QStringLiteral("HIDDfu{background:black;}")
                               : QStringLiteral("HIDDfu{background:white;}"));

    auto *layout = new QVBoxLayout(this);
    controlWidget = new QWidget(this);
    controlWidget->setObjectName(QStringLiteral("controlWidget"));
    auto *tools = new QHBoxLayout(controlWidget);
    tools->setContentsMargins(0, 0, 0, 0);
    restartTool = toolButton(controlWidget, "restartTool",
                             tr("<html><head/><body><p>Restart the bootloader</p></body></html>"), "autorenew");
    sdfuTool = toolButton(controlWidget, "sdfuTool", tr("Switch to STM DFU"), "system_update_alt");
    eStorTool = toolButton(controlWidget, "eStorTool",
                           tr("<html><head/><body><p>SPI Flash Operations</p></body></html>"), "sd_storage");
    eepromTool = toolButton(controlWidget, "eepromTool", QString(), "memory");
    launchTool = toolButton(controlWidget, "launchTool",
                            tr("<html><head/><body><p>Launch the firmware</p></body></html>"), "launch");
    tools->addWidget(restartTool);
    tools->addWidget(sdfuTool);
    tools->addWidget(eStorTool);
    tools->addWidget(eepromTool);
    tools->addStretch();
    tools->addWidget(launchTool);
    sdfuTool->hide();
    eStorTool->hide();
    eepromTool->hide();
    controlWidget->setEnabled(false);
    layout->addWidget(controlWidget);

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    dropPage = new QWidget(stackedWidget);
    dropPage->setObjectName(QStringLiteral("dropPage"));
    auto *dropLayout = new QVBoxLayout(dropPage);
    dropLayout->setContentsMargins(0, 0, 0, 0);
    dfuDropArea = new DropArea(dropPage);
    dfuDropArea->setObjectName(QStringLiteral("dfuDropArea"));
    dropLayout->addWidget(dfuDropArea);
    dfuPage = new QWidget(stackedWidget);
    dfuPage->setObjectName(QStringLiteral("dfuPage"));
    auto *dfuLayout = new QVBoxLayout(dfuPage);
    dfuLayout->setContentsMargins(0, 0, 0, 0);
    dfuLog = new QTextBrowser(dfuPage);
    dfuLog->setObjectName(QStringLiteral("dfuLog"));
    // The log keeps its end in sight while the user leaves it there: as it
    // grows, and as its view shrinks when the progress row shows. The text
    // is laid out after a change, so the scroll range can grow later.
    QScrollBar *logScroll = dfuLog->verticalScrollBar();
    connect(logScroll, &QScrollBar::valueChanged, this,
            [this, logScroll](int value) { m_logFollowsEnd = value >= logScroll->maximum(); });
    connect(logScroll, &QScrollBar::rangeChanged, this, [this, logScroll](int, int maximum) {
        if (m_logFollowsEnd)
            logScroll->setValue(maximum);
    });
    progressBar = new QProgressBar(dfuPage);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setRange(0, 100);
    progressBar->hide();
    // Only an erase of the external storage, which can take minutes, can be
    // stopped by the user.
    abortButton = new QPushButton(tr("Abort"), dfuPage);
    abortButton->setObjectName(QStringLiteral("abortButton"));
    abortButton->hide();
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(progressBar, 1);
    progressRow->addWidget(abortButton);
    dfuLayout->addWidget(dfuLog);
    dfuLayout->addLayout(progressRow);
    stackedWidget->addWidget(dropPage);
    stackedWidget->addWidget(dfuPage);
    stackedWidget->setCurrentIndex(0);
    stackedWidget->setEnabled(false);
    layout->addWidget(stackedWidget, 1);

    auto *bottom = new QHBoxLayout;
    statusBar = new QLabel(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setTextFormat(Qt::PlainText); // device texts are shown as they are
    infoLabel = new QLabel(this);
    infoLabel->setObjectName(QStringLiteral("infoLabel"));
    infoLabel->setTextFormat(Qt::PlainText);
    bottom->addWidget(statusBar);
    bottom->addStretch();
    bottom->addWidget(infoLabel);
    layout->addLayout(bottom);
}

HIDDfu::~HIDDfu()
{
    m_searchTimer.stop();
    if (m_runner) {
        disconnect(m_runner, nullptr, this, nullptr);
        m_runner->abort();
        delete m_runner;
        m_runner = nullptr;
    }
    dropUsbProxy();
    if (m_uart) {
        m_uart->close();
        delete m_uart;
        m_uart = nullptr;
    }
    delete m_searchDialog.data();
}

void HIDDfu::setFile(const QString &file)
{
    m_file = file.isEmpty() ? file : expandHomePath(file);
}

void HIDDfu::dropUsbProxy()
{
    if (m_hid) {
        m_hid->close();
        delete m_hid;
    }
    m_hid = nullptr;
}

void HIDDfu::closeLine()
{
    if (m_uart)
        m_uart->close();
}

bool HIDDfu::init()
{
    dropUsbProxy();
    if (m_uart) {
        m_uart->close();
        delete m_uart;
        m_uart = nullptr;
    }
    if (m_runner) {
        disconnect(m_runner, nullptr, this, nullptr);
        m_runner->abort();
        delete m_runner;
        m_runner = nullptr;
    }
    // An operation cut off above no longer holds its package.
    m_packageHeld = false;
    if (m_operation == ErasingStorage)
        showStorageErase(false);
    m_operation = NoOperation;
    m_abortRequested = false;

    const QString transport = m_transport.toLower();
    if (transport == QLatin1String("usb")) {
        m_kind = UsbDevice;
    } else if (transport == QLatin1String("rs485")) {
        if (m_medium.isEmpty())
            return false;
        m_kind = Rs485Device;
        m_uart = new UARTCommunicator;
        if (m_baudrate == 0)
            m_baudrate = 115200;
    } else {
        return false;
    }

    m_runner = new hiddfu_runner(m_kind, this);
    connect(m_runner, &hiddfu_runner::error, this, &HIDDfu::thread_error);
    connect(m_runner, &hiddfu_runner::progress, this, &HIDDfu::thread_progress);

    m_searchTimer.stop();
    if (m_searchDialog) {
        m_searchDialog->close();
        delete m_searchDialog.data();
    }
    m_tries = 0;
    m_searchDialog = new QProgressDialog(tr("Search DFU Devices"), tr("Cancel"), 0, 10, this);
    m_searchDialog->setWindowModality(Qt::WindowModal);
    m_searchDialog->setMinimumDuration(0);
    m_searchDialog->setAutoClose(false);
    m_searchDialog->setAutoReset(false);
    m_searchDialog->setValue(0);
    QTimer::singleShot(1000, &m_searchTimer, QOverload<>::of(&QTimer::start));
    return true;
}

bool HIDDfu::deviceOpen() const
{
    if (m_kind == UsbDevice)
        return m_hid && m_hid->isOpen();
    return m_uart && m_uart->isOpen();
}

void *HIDDfu::deviceHandle()
{
    if (m_kind == UsbDevice)
        return m_hid;
    return m_uart;
}

bool HIDDfu::readStatus(DfuStatus *status)
{
    if (m_kind == UsbDevice)
        return readDfuStatus(m_hid, status);
    return readDfuStatus(m_uart, status);
}

void HIDDfu::connectDfu()
{
    // A tick waits in local event loops; a tick that falls due meanwhile
    // must not run inside it. The search's first tick is started by a timer
    // of its own, which a closed window does not stop.
    if (m_inTick || m_closing)
        return;
    const WaitScope scope(this);
    m_inTick = true;
    const bool found = m_kind == UsbDevice ? usbTick() : rs485Tick();
    if (!found && !m_closing)
        searchTail();
    m_inTick = false;
}

bool HIDDfu::usbTick()
{
    dropUsbProxy();
    m_hid = new HIDProxyDesktop(nullptr);
    QStringList ids;
    for (const QString &product : qAsConst(m_products))
        ids += m_hid->enumerate(QLatin1String(Manufacturer), product);
    for (const QString &id : qAsConst(ids)) {
        if (m_hid->setDevice(id) && probeDevice(id))
            return true;
    }
    dropUsbProxy();
    return false;
}

bool HIDDfu::rs485Tick()
{
    m_uart->setBaud(int(m_baudrate));
    if (!m_uart->open(m_medium)) {
        if (m_searchDialog)
            m_searchDialog->cancel();
        return false;
    }
    QList<UARTMessage> collected;
    const int window = uartDiscoveryWindowMs(int(m_baudrate));
    // Replies left over from an earlier request are not answers to this one.
    m_uart->drop();
    if (uint(m_address) > 254) {
        const int total = window * 256;
        QElapsedTimer clock;
        clock.start();
        if (m_uart->sendto(255, QByteArray(1, '\x06')) && m_uart->waitMessageReady(total)) {
            for (;;) {
                while (m_uart->pending()) {
                    const UARTMessage m = m_uart->get();
                    // Nobody answers from the broadcast address.
                    if (m.payload.size() == 24 && m.address != 255)
                        collected.append(m);
                }
                const qint64 rest = total - clock.elapsed();
                if (rest <= 0 || !m_uart->waitMessageReady(int(rest)))
                    break;
            }
        }
    } else {
        const quint8 target = quint8(m_address);
        if (m_uart->sendto(target, QByteArray(1, '\x06'))) {
            if (m_uart->pending() || m_uart->waitMessageReady(window)) {
                while (m_uart->pending()) {
                    const UARTMessage m = m_uart->get();
                    if (m.address == target) {
                        collected.append(m);
                        break;
                    }
                }
            }
        }
    }
    if (collected.isEmpty() || m_closing) {
        closeLine();
        return false;
    }
    const UARTMessage first = collected.first();
    m_uart->setTarget(first.address);
    if (probeDevice(latin1UpToZero(first.payload)))
        return true;
    closeLine();
    return false;
}

void HIDDfu::searchTail()
{
    ++m_tries;
    if (m_searchDialog)
        m_searchDialog->setValue(m_tries); // a modal progress dialog lets events run here
    if (m_closing)
        return;
    if (m_tries < 10 && m_searchDialog && !m_searchDialog->wasCanceled())
        return;
    m_searchTimer.stop();
    if (m_searchDialog) {
        m_searchDialog->hide();
        m_searchDialog->deleteLater();
        m_searchDialog = nullptr;
    }
    warn(tr("No DFU capable USB device available"));
    m_exitCode = 0;
    endLater(true);
}

void HIDDfu::endLater(bool emitFinished)
{
    if (emitFinished)
        emit finished();
    if (m_windowMode == ApplicationMode)
        QMetaObject::invokeMethod(qApp, "quit", Qt::QueuedConnection);
    else if (m_windowMode == DialogMode)
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
}

bool HIDDfu::probeDevice(const QString &id)
{
    if (m_kind == UsbDevice)
        infoLabel->setText(id);
    else
        infoLabel->setText(QStringLiteral("0x%1:%2").arg(m_uart->target(), 2, 16, QLatin1Char('0')).arg(id));
    // The status and text reads over RS485, and the search dialog's last
    // step, let events run: a window closed meanwhile has found nothing.
    DfuStatus status;
    if (!readStatus(&status) || m_closing)
        return false;
    statusBar->setText(bootloaderText());
    if (m_closing)
        return false;
    m_searchTimer.stop();
    if (m_searchDialog) {
        m_searchDialog->setValue(10);
        m_searchDialog->hide();
        m_searchDialog->deleteLater();
        m_searchDialog = nullptr;
    }
    if (m_closing)
        return false;
    controlWidget->setEnabled(true);
    stackedWidget->setEnabled(true);
    if (!m_file.isEmpty()) {
        QMetaObject::invokeMethod(this, "on_dfuDropArea_changed", Qt::QueuedConnection, Q_ARG(QString, m_file));
        m_file.clear();
    }
    return true;
}

QString HIDDfu::bootloaderText()
{
    if (!deviceOpen())
        return QString();
    QString text;
    if (m_kind == UsbDevice) {
        QByteArray report;
        if (!m_hid->readReport(32, &report, 4))
            return QString();
        text = latin1UpToZero(report.left(32));
    } else {
        m_uart->drop();
        const quint8 target = m_uart->target();
        if (!m_uart->sendto(target, QByteArray(1, '\x04')))
            return QString();
        m_uart->waitMessageReady(uartReplyWaitMs(int(m_baudrate)));
        if (!m_uart->pending())
            return QString();
        const UARTMessage reply = m_uart->get();
        if (reply.address != target)
            return QString();
        text = latin1UpToZero(reply.payload.mid(1));
    }
    if (text.endsWith(QLatin1String(" E")))
        text.chop(2);
    else if (text.endsWith(QLatin1String(" S")))
        eepromTool->show();
    return text;
}

void HIDDfu::warn(const QString &text)
{
    if (m_closing)
        return;
    QMessageBox box(QMessageBox::Warning, tr("Firmware Update"), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    DialogHook::exec(&box);
}

void HIDDfu::warnAndLog(const QString &text)
{
    if (m_closing)
        return;
    QAutoCloseMessageBox box(QMessageBox::Warning, tr("Firmware Update"), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setTimeout(5);
    DialogHook::exec(&box);
    logLine(text.toHtmlEscaped());
}

int HIDDfu::ask(const QString &title, const QString &text, bool defaultNo)
{
    if (m_closing)
        return QMessageBox::No;
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    if (defaultNo)
        box.setDefaultButton(QMessageBox::No);
    return DialogHook::exec(&box);
}

bool HIDDfu::checkPackage(QFile *file, QString *name, QByteArray *image)
{
    const QString fileName = QFileInfo(file->fileName()).fileName();
    DfuPackage package;
    switch (DfuPackage::read(file, &package)) {
    case DfuPackage::TooShort:
        warn(tr("Firmware package is invalid"));
        file->close();
        return false;
    case DfuPackage::BadMagic:
        warn(tr("%1 is not a firmware package").arg(fileName));
        file->close();
        return false;
    case DfuPackage::Ok:
        break;
    }
    if (image && !readRest(file, MaxImageBytes, image)) {
        warn(tr("Cannot read firmware file %1: %2").arg(file->fileName(), file->errorString()));
        file->close();
        return false;
    }
    DfuStatus status;
    const bool statusRead = readStatus(&status);
    if (m_closing) {
        file->close();
        return false;
    }
    if (!statusRead || status.board != package.boardId) {
        warn(tr("Incompatible hardware detected.\n%1 firmware package is designed for a different board").arg(fileName));
        file->close();
        return false;
    }
    if (name)
        *name = package.boardName;
    return true;
}

void HIDDfu::on_dfuDropArea_changed(QString file)
{
    stackedWidget->setCurrentIndex(1);
    controlWidget->setEnabled(false);
    flashFile(file);
}

bool HIDDfu::flashFile(const QString &path)
{
    if (m_closing)
        return false;
    const WaitScope scope(this);
    // The operation under way keeps its log, its progress and its device.
    if (m_packageHeld || m_operation != NoOperation) {
        warn(tr("Busy flashing. Please wait"));
        return false;
    }
    clearLog();
    progressBar->setValue(0);
    if (!deviceOpen()) {
        warn(tr("The device is not connected"));
        // Nothing runs: back to the drop page rather than a dead log page.
        resetPage();
        return false;
    }
    m_packageHeld = true;
    progressBar->show();
    // A FIFO or a device is no package, and opening a FIFO would wait for a
    // writer for good.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        warn(tr("Cannot read firmware file %1: %2").arg(path, tr("it is not a regular file")));
        resetPage();
        return false;
    }
    QFile package(path);
    if (!package.open(QIODevice::ReadOnly)) {
        warn(tr("Cannot read firmware file %1: %2").arg(path, package.errorString()));
        resetPage();
        return false;
    }
    QString boardName;
    QByteArray image;
    if (!checkPackage(&package, &boardName, &image)) {
        resetPage();
        return false;
    }
    logLine(tr("Opened firmware file %1").arg(boardName).toHtmlEscaped());
    if (image.isEmpty()) {
        // Nothing to write: erasing the device for it would only brick it.
        warn(tr("Firmware package is invalid"));
        resetPage();
        return false;
    }
    DfuStatus status;
    const bool statusRead = readStatus(&status);
    if (m_closing) {
        resetPage();
        return false;
    }
    if (!statusRead) {
        warn(tr("Communication error: during %1").arg(QStringLiteral("get status")));
        resetPage();
        return false;
    }
    // A device still erasing (its storage after an aborted erase, say) must
    // not be sent a flash erase on top of it.
    if (status.refusesNewOperation()) {
        warn(tr("The device is busy"));
        resetPage();
        return false;
    }
    const quint64 space = qMin<quint64>(status.limit, quint64(MaxImageBytes));
    if (quint64(image.size()) > space) {
        // An image longer than the window takes was not read whole; the file
        // tells its length.
        const qint64 imageStart = package.pos() - image.size();
        const quint64 length =
            qMax<quint64>(quint64(image.size()), quint64(qMax<qint64>(0, package.size() - imageStart)));
        warn(tr("Cannot flash this firmware - it is %1 bytes bigger than maximum amount of space available.")
                 .arg(length - space));
        resetPage();
        return false;
    }
    // Over USB reports every block is written whole, so a short last block
    // takes the device up to the next block boundary. The bulk interface
    // writes the image exactly; should the device refuse it after all, the
    // worker stops before falling back to reports that would not fit.
    const quint64 span = usbReportSpan(quint64(image.size()));
    if (m_kind == UsbDevice && !hiddfu_usb_worker::offersBulk(m_hid) && span > status.limit) {
        warn(tr("Cannot flash this firmware - written in %1-byte blocks it needs %2 bytes, %3 bytes more than "
                "the space available.")
                 .arg(UsbReportBlock)
                 .arg(span)
                 .arg(span - status.limit));
        resetPage();
        return false;
    }
    const QString shownName = boardName.isEmpty() ? QStringLiteral("<no info>") : boardName;
    if (ask(tr("Firmware Update"), tr("Update firmware to %1?").arg(shownName), true) != QMessageBox::Yes ||
        m_closing) {
        resetPage();
        return false;
    }
    stackedWidget->setCurrentIndex(1);
    controlWidget->setEnabled(false);
    progressBar->setValue(0);
    progressBar->show();
    m_operation = Flashing;
    m_runner->start(QStringLiteral("flash"), deviceHandle(), image, QVariantList());
    return true;
}

void HIDDfu::on_eepromTool_clicked()
{
    if (m_closing)
        return;
    const WaitScope scope(this);
    QMessageBox box(QMessageBox::Question, tr("EEPROM Tool"), tr("Erase EEPROM?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    if (DialogHook::exec(&box) == QMessageBox::Yes)
        eraseStorage();
}

bool HIDDfu::eraseStorage()
{
    if (m_closing)
        return false;
    const WaitScope scope(this);
    if (!deviceOpen()) {
        warnAndLog(tr("The device is not connected"));
        return false;
    }
    DfuStatus status;
    const bool statusRead = readStatus(&status);
    if (m_closing)
        return false;
    if (!statusRead) {
        warnAndLog(tr("Communication error: during %1").arg(QStringLiteral("get status")));
        return false;
    }
    if (status.refusesNewOperation()) {
        warnAndLog(tr("The device is busy"));
        return false;
    }
    stackedWidget->setCurrentIndex(1);
    controlWidget->setEnabled(false);
    m_operation = ErasingStorage;
    showStorageErase(true);
    m_runner->start(QStringLiteral("eerase"), deviceHandle(), nullptr, QVariantList());
    return true;
}

// While the storage is erased the bar runs as a busy indicator beside the
// abort button; the log gets a dot per status poll.
void HIDDfu::showStorageErase(bool running)
{
    progressBar->setRange(0, running ? 0 : 100);
    progressBar->setVisible(running);
    abortButton->setEnabled(running);
    abortButton->setVisible(running);
}

void HIDDfu::on_abortButton_clicked()
{
    if (m_operation != ErasingStorage || m_abortRequested)
        return;
    m_abortRequested = true;
    abortButton->setEnabled(false);
    m_runner->cancel();
}

void HIDDfu::thread_error(int code, QVariant param)
{
    const WaitScope scope(this); // its boxes
    if (code == 5) {
        logLine(param.toString().toHtmlEscaped());
        return;
    }
    // Every other result ends the operation.
    const Operation operation = m_operation;
    const bool abortRequested = m_abortRequested;
    m_operation = NoOperation;
    m_abortRequested = false;
    if (operation == ErasingStorage)
        showStorageErase(false);
    if (abortRequested && code != 0) {
        // Stopped by the user: not a failure of the device. The bootloader
        // cannot be told to stop, so it may still be erasing.
        const QString text = tr("The storage erase was aborted. The device may go on erasing its storage "
                                "for a while.");
        warn(text);
        logLine(text.toHtmlEscaped());
        operationDone(true);
        return;
    }
    switch (code) {
    case 0: {
        const QString text = param.toString();
        if (operation == ErasingStorage) {
            // Nothing new to launch: say what was done.
            logLine(QStringLiteral("%1.").arg(text.isEmpty() ? tr("Storage erased") : text.toHtmlEscaped()));
        } else {
            logLine(QStringLiteral("%1.<br>Press 'Launch' to start using new firmware")
                        .arg(text.isEmpty() ? QStringLiteral("Flashed") : text.toHtmlEscaped()));
        }
        operationDone(true);
        progressBar->hide();
        return;
    }
    case 1:
        warn(tr("Error erasing old firmware"));
        break;
    case 2:
        warn(tr("Communication error: %1").arg(param.toString()));
        break;
    case 3:
        warn(tr("Error reading from file (%1)").arg(param.toString()));
        break;
    case 4:
        warn(tr("Error flasing new firmware. Internal error:") + QLatin1Char('\n') + param.toString());
        break;
    default:
        warn(tr("Unknown error"));
        break;
    }
    operationDone(false);
}

void HIDDfu::thread_progress(int prog)
{
    if (prog == -1)
        logWaitTick();
    else
        progressBar->setValue(prog);
}

void HIDDfu::logLine(const QString &html)
{
    if (m_waitDots > 0) {
        // The wait is over: its row of dots gives way to the line.
        QTextCursor row(dfuLog->document());
        row.movePosition(QTextCursor::End);
        row.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        row.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        row.removeSelectedText();
        m_waitDots = 0;
    }
    dfuLog->append(html);
}

void HIDDfu::logWaitTick()
{
    // Written through a cursor of its own: the view's cursor and scroll
    // position stay where the user left them.
    QTextCursor cursor(dfuLog->document());
    cursor.movePosition(QTextCursor::End);
    if (m_waitDots > 0)
        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    else if (!dfuLog->document()->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    m_waitDots = m_waitDots % WaitRowDots + 1;
    cursor.insertText(QString(m_waitDots, QLatin1Char('.')), QTextCharFormat());
}

void HIDDfu::clearLog()
{
    dfuLog->clear();
    m_waitDots = 0;
    m_logFollowsEnd = true;
}

void HIDDfu::operationDone(bool ok)
{
    m_packageHeld = false;
    controlWidget->setEnabled(true);
    dfuDropArea->clear();
    if (ok)
        return;
    if (m_windowMode == ApplicationMode)
        m_exitCode = 2;
    endLater(true);
}

void HIDDfu::resetPage()
{
    m_packageHeld = false;
    controlWidget->setEnabled(true);
    dfuDropArea->clear();
    stackedWidget->setCurrentIndex(0);
}

void HIDDfu::on_launchTool_clicked()
{
    sendControl(StartFirmware);
}

void HIDDfu::on_restartTool_clicked()
{
    sendControl(RestartBootloader);
}

void HIDDfu::on_sdfuTool_clicked()
{
}

void HIDDfu::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    m_searchTimer.stop();
    // While an operation runs the line belongs to the worker's thread, and
    // the window's waits are over; otherwise closing it ends the wait.
    if (m_operation == NoOperation)
        closeLine();
    if (m_nestedWaits > 0 && testAttribute(Qt::WA_DeleteOnClose)) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        m_deleteWhenUnwound = true;
    }
    QWidget::closeEvent(event);
}

void HIDDfu::sendControl(int op)
{
    if (m_closing)
        return;
    // Enabled means it acts: a device that went away is told.
    if (!deviceOpen()) {
        warn(tr("The device is not connected"));
        return;
    }
    // The device belongs to the worker while an operation runs. The worker
    // hands it back before it reports its result, so the window's own record
    // is the one to ask: the runner stays busy until the worker's finished()
    // arrives, which may come a moment after the result has enabled the tools.
    if (m_operation != NoOperation)
        return;
    bool sent = false;
    if (m_kind == UsbDevice) {
        QByteArray command(5, '\0');
        command[0] = char(op);
        sent = m_hid->writeReport(command, 1);
    } else {
        sent = m_uart->sendto(m_uart->target(), QByteArray(1, '\x01') + char(op));
    }
    if (!sent) {
        warn(tr("Communication error: during %1")
                 .arg(op == RestartBootloader ? QStringLiteral("restart") : QStringLiteral("launch")));
        return;
    }
    m_exitCode = op == RestartBootloader ? 2 : 1;
    controlWidget->setEnabled(false);
    QTimer::singleShot(2000, this, [this] {
        if (m_windowMode == ApplicationMode) {
            qApp->quit();
            return;
        }
        emit finished();
        if (m_windowMode == DialogMode)
            close();
    });
}

int runDfuMode(int argc, char **argv, const QString &transport, const QString &product,
               const DfuTranslationLoader &loadTranslations)
{
    int count = argc;
    auto *app = new QApplication(count, argv);
    if (QCoreApplication::applicationName().isEmpty() || QCoreApplication::applicationName() != "ZorvIDE")
        QCoreApplication::setApplicationName(QStringLiteral("ZorvIDE"));
    initDfuResources();
    const QList<QTranslator *> translators = loadTranslations ? loadTranslations() : QList<QTranslator *>();

    QMaterialIcon *icons = QMaterialIcon::instance();
    const bool builtNow = icons->firstUse;
    icons->firstUse = false;
    if (!builtNow) {
        // The icon set outlived an earlier application object.
        icons->unload();
        icons->load();
    }
    icons->setDarkMode(isDarkMode());
    if (!builtNow)
        reapplyDarkMode();
    fitGroupBoxTitles();

    auto *window = new HIDDfu(nullptr, Qt::Window);
    window->setTransport(transport);
    if (transport.compare(QLatin1String("rs485"), Qt::CaseInsensitive) == 0) {
        // A bootloader on an RS485 line: the hand-over names the port in
        // place of a product; the address (255: discovery) and the line speed
        // come from the "RS485" settings group, which the RS485 setup dialog
        // and the line's command-line options write.
        QSettings settings;
        window->setMedium(product);
        window->setAddress(Preferences::Rs485Address.read(settings));
        window->setBaudrate(settings.value(QStringLiteral("RS485/Baud"), 115200u).toUInt());
    } else {
        window->setProducts(QStringList{product});
    }
    int next = 1;
    if (window->init()) {
        window->show();
        app->exec();
        next = window->exitCode();
    } else {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Firmware Updater"),
                        QStringLiteral("A problem with the Updater application has been detected. "
                                       "The applictaion will be closed."),
                        QMessageBox::Ok);
        DialogHook::exec(&box);
        next = 1;
    }
    delete window;
    for (QTranslator *translator : translators) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    delete app;
    return next;
}
