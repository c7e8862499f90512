#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QTranslator;

class DropArea;
class QCloseEvent;
class HIDProxy;
class QFile;
class QLabel;
class QProgressBar;
class QProgressDialog;
class QPushButton;
class QStackedWidget;
class QTextBrowser;
class QToolButton;
class UARTCommunicator;
class hiddfu_runner;
struct DfuStatus;

// The firmware updater window: finds a device waiting in its bootloader (USB
// HID, or an addressed RS485 line), checks a firmware package against it,
// has the update runner erase and write the flash, and finally starts the
// new firmware or restarts the bootloader.
class HIDDfu : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString transport READ transport WRITE setTransport)
    Q_PROPERTY(QString medium READ medium WRITE setMedium)
    Q_PROPERTY(uint baudrate READ baudrate WRITE setBaudrate)
    Q_PROPERTY(int address READ address WRITE setAddress)
    Q_PROPERTY(QString file READ file WRITE setFile)

public:
    enum WindowMode { EmbeddedMode, DialogMode, ApplicationMode };
    enum DeviceKind { UsbDevice = 0, Rs485Device = 1 };
    enum ControlOp { RestartBootloader = 4, StartFirmware = 5 };
    // The row of waiting dots grows to this many, then starts again at one.
    static constexpr int WaitRowDots = 10;
    // The longest image the window takes into memory, whatever space the
    // device offers: a longer one is refused as too big.
    static constexpr int MaxImageBytes = 64 * 1024 * 1024;

    explicit HIDDfu(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~HIDDfu() override;

    QString transport() const { return m_transport; }
    void setTransport(const QString &transport) { m_transport = transport; }
    QString medium() const { return m_medium; }
    void setMedium(const QString &medium) { m_medium = medium; }
    uint baudrate() const { return m_baudrate; }
    void setBaudrate(uint baudrate) { m_baudrate = baudrate; }
    int address() const { return m_address; }
    void setAddress(int address) { m_address = address; }
    QString file() const { return m_file; }
    void setFile(const QString &file);

    WindowMode windowMode() const { return m_windowMode; }
    int exitCode() const { return m_exitCode; }
    QStringList products() const { return m_products; }
    void setProducts(const QStringList &products) { m_products = products; }
    hiddfu_runner *runner() const { return m_runner; }
    QTimer *searchTimer() { return &m_searchTimer; }

    bool init();
    // Checks the package's header against the device. With image, the image
    // that follows the header is taken into memory first, before the check
    // lets events run (at most MaxImageBytes + 1 bytes of it): those bytes
    // are what gets checked and written, however the file changes later.
    bool checkPackage(QFile *file, QString *name, QByteArray *image = nullptr);
    bool flashFile(const QString &path);
    bool eraseStorage();
    bool probeDevice(const QString &id);
    QString bootloaderText();
    void sendControl(int op);
    void operationDone(bool ok);
    void resetPage();

signals:
    void finished();

protected:
    // A closed window talks to the device no more: it stops its search and
    // ends a reply wait under way by closing its RS485 line, and shows no
    // box. Closed during a wait in a nested event loop, it is deleted (in
    // dialog mode) once that wait has returned.
    void closeEvent(QCloseEvent *event) override;

private slots:
    void connectDfu();
    void on_dfuDropArea_changed(QString file);
    void on_launchTool_clicked();
    void on_restartTool_clicked();
    void on_sdfuTool_clicked();
    void on_eepromTool_clicked();
    void on_abortButton_clicked();
    void thread_error(int code, QVariant param);
    void thread_progress(int prog);

private:
    // Held by each entry point that may wait in a nested event loop (a
    // reply wait, a modal box, the search dialog's redraw).
    class WaitScope;

    void buildForm();
    bool deviceOpen() const;
    bool readStatus(DfuStatus *status);
    void *deviceHandle();
    void warn(const QString &text);
    void warnAndLog(const QString &text);
    int ask(const QString &title, const QString &text, bool defaultNo);
    void searchTail();
    bool rs485Tick();
    bool usbTick();
    void closeLine();
    void dropUsbProxy();
    void endLater(bool emitFinished);
    void showStorageErase(bool running);
    // The operation log. A line goes below everything logged; a wait tick
    // redraws a short row of dots at the end instead of adding one more
    // dot to an ever longer text, and the next line takes that row's place.
    // Either follows the end of the log unless the user has scrolled up.
    void logLine(const QString &html);
    void logWaitTick();
    void clearLog();

public:
    // The form, named as its widgets.
    QWidget *controlWidget;
    QToolButton *restartTool;
    QToolButton *sdfuTool;
    QToolButton *eStorTool;
    QToolButton *eepromTool;
    QToolButton *launchTool;
    QStackedWidget *stackedWidget;
    QWidget *dropPage;
    QWidget *dfuPage;
    DropArea *dfuDropArea;
    QTextBrowser *dfuLog;
    QProgressBar *progressBar;
    QPushButton *abortButton;
    QLabel *statusBar;
    QLabel *infoLabel;

private:
    QString m_transport;
    QString m_medium;
    uint m_baudrate = 115200;
    int m_address = -1;
    QString m_file;

    WindowMode m_windowMode = EmbeddedMode;
    int m_kind = UsbDevice;
    HIDProxy *m_hid = nullptr;
    UARTCommunicator *m_uart = nullptr;
    hiddfu_runner *m_runner = nullptr;
    int m_exitCode = 0;
    QStringList m_products;
    // A package is being checked or flashed: from its drop until its
    // operation ends.
    bool m_packageHeld = false;
    // The operation the runner is busy with, and whether the user asked to
    // stop it.
    enum Operation { NoOperation, Flashing, ErasingStorage };
    Operation m_operation = NoOperation;
    bool m_abortRequested = false;
    QTimer m_searchTimer;
    QPointer<QProgressDialog> m_searchDialog;
    int m_tries = 0;
    bool m_inTick = false;
    bool m_closing = false;
    // Entry points under way that may wait in a nested event loop, and
    // whether the window was closed in dialog mode meanwhile.
    int m_nestedWaits = 0;
    bool m_deleteWhenUnwound = false;
    // Dots in the log's last line, the row of waiting dots; 0 when the last
    // line is anything else.
    int m_waitDots = 0;
    // The log's view is at its end and stays there as the log grows; false
    // once the user has scrolled up.
    bool m_logFollowsEnd = true;
};

// Installs the interface translations into the updater pass's application
// object once it exists and returns the installed translators; the pass
// removes and deletes them before its application object goes.
using DfuTranslationLoader = std::function<QList<QTranslator *>()>;

// The stand-alone updater pass of ZorvIDE: builds its own application
// object, shows the update window and returns the next run mode (0 quit,
// 1 back to the IDE, 2 the updater again).
int runDfuMode(int argc, char **argv, const QString &transport, const QString &product,
               const DfuTranslationLoader &loadTranslations = {});
