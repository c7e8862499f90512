// The run-mode loop and whole IDE passes in this process: fresh start,
// settings reset answered both ways, the language option, and a restart
// pass. Each scenario runs in a process of its own, as runIde builds its own
// application object and keeps process-wide state.
#include "AppIdentity.h"
#include "DialogRecorder.h"
#include "Gallery.h"
#include "QMaterialIcon.h"
#include "RunModes.h"
#include "Scenario.h"
#include "SettingsSandbox.h"
#include "UiLanguages.h"
#include "VyASMWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// Arguments that live as long as the passes that read them.
class Arguments
{
public:
    explicit Arguments(const QStringList &arguments)
    {
        for (const QString &argument : arguments)
            m_storage.push_back(argument.toLocal8Bit());
        for (QByteArray &argument : m_storage)
            m_pointers.push_back(argument.data());
        m_pointers.push_back(nullptr);
    }
    int count() const { return int(m_storage.size()); }
    char **values() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char *> m_pointers;
};

void closeSoon(VyASMWindow *window)
{
    QTimer::singleShot(0, window, [window]() { window->close(); });
}

// A message box as the dialog hook sees it: title, text and its buttons'
// texts, sorted.
struct SeenBox
{
    QString title;
    QString text;
    QStringList buttons;
};

// Answers a message box with `button` and keeps what it showed.
DialogRecorder::Answer pressAndKeep(QMessageBox::StandardButton button, SeenBox *seen)
{
    return [button, seen](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        if (!box)
            return int(QMessageBox::NoButton);
        seen->title = box->windowTitle();
        seen->text = box->text();
        for (QAbstractButton *shown : box->buttons())
            seen->buttons << shown->text();
        seen->buttons.sort();
        return int(button);
    };
}

// "Connect" in the language the window was built in.
QString connectText(VyASMWindow *window)
{
    return window->findChild<QAction *>(QStringLiteral("actionConnect"))->text();
}

// What the window says for "Connect" with the system's language stored.
QString systemLanguageConnectText()
{
    return uiLanguageCode(QString()) == QLatin1String("ru") ? QStringLiteral("Подключить")
                                                             : QStringLiteral("Connect");
}

} // namespace

class RunModesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> tempDir;
    std::unique_ptr<SettingsSandbox> sandbox;

private slots:
    void init()
    {
        ZORV_SCENARIO_INIT();
        // The instance guard's names live in the temporary folder: keep them apart.
        tempDir = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", QFile::encodeName(tempDir->path()));
        QCoreApplication::setOrganizationName(QStringLiteral(ZORV_IDE_ORGANISATION));
        QCoreApplication::setApplicationName(QStringLiteral(ZORV_IDE_APPLICATION));
        sandbox = std::make_unique<SettingsSandbox>();
    }
    void cleanup()
    {
        setIdeWindowShownHook({});
        sandbox.reset();
    }

    void handOverTable();
    void freshStart();
    void resetConfirmed();
    void resetDeclined();
    void resetInStoredLanguage();
    void languageOption();
    void restartPass();
    void firmwareUpdateHandOver();
};

void RunModesTest::handOverTable()
{
    const struct
    {
        int exitCode;
        int mode;
    } exits[] = {{0, RunEnd}, {1, RunEnd}, {254, RunIde}, {255, RunDfu}, {-1, RunEnd}, {253, RunEnd}};
    for (const auto &row : exits)
        QCOMPARE(nextRunModeAfterIde(row.exitCode), row.mode);

    // Each row: what the passes return in turn, the passes expected, the exit code.
    const struct
    {
        std::vector<int> returns;
        std::vector<int> passes;
        int exitCode;
    } loops[] = {
        {{RunEnd}, {RunIde}, 0},
        {{RunIde, RunEnd}, {RunIde, RunIde}, 0},
        {{RunDfu, RunIde, RunEnd}, {RunIde, RunDfu, RunIde}, 0},
        {{RunDfu, RunDfu, RunEnd}, {RunIde, RunDfu, RunDfu}, 0},
        {{-1}, {RunIde}, 1},
        {{RunDfu, 7}, {RunIde, RunDfu}, 1},
    };
    for (const auto &row : loops) {
        std::vector<int> passes;
        size_t next = 0;
        const int exitCode = runModeLoop([&](int mode) {
            passes.push_back(mode);
            return next < row.returns.size() ? row.returns[next++] : RunEnd;
        });
        QCOMPARE(passes, row.passes);
        QCOMPARE(exitCode, row.exitCode);
    }
}

void RunModesTest::freshStart()
{
    Arguments arguments({QStringLiteral("ZorvIDE"), QStringLiteral("-d")});
    bool shown = false;
    setIdeWindowShownHook([&](VyASMWindow *window) {
        shown = true;
        QVERIFY(window->isVisible());
        closeSoon(window);
    });
    QString transport = QStringLiteral("usb");
    QString product = QStringLiteral("IO DFU");
    QCOMPARE(runIde(arguments.count(), arguments.values(), &transport, &product), int(RunEnd));
    QVERIFY(shown);
    // A pass without a device connection leaves nothing to hand over.
    QCOMPARE(transport, QString());
    QCOMPARE(product, QString());
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("UI/Language")).toString(), QLocale::system().name());
}

void RunModesTest::resetConfirmed()
{
    {
        QSettings settings;
        settings.setValue(QStringLiteral("Poll"), 300);
        settings.setValue(QStringLiteral("Editor/TabWidth"), 8);
        settings.setValue(QStringLiteral("UI/Language"), QStringLiteral("en_US"));
    }
    // The question, which cannot be undone, speaks the language of --lang.
    SeenBox question, cleared;
    DialogRecorder dialogs;
    dialogs.answer(pressAndKeep(QMessageBox::Yes, &question));
    dialogs.answer(pressAndKeep(QMessageBox::Ok, &cleared));
    QStringList keysAtStart;
    QString windowConnectText;
    setIdeWindowShownHook([&](VyASMWindow *window) {
        keysAtStart = QSettings().allKeys();
        windowConnectText = connectText(window);
        closeSoon(window);
    });
    Arguments arguments({QStringLiteral("ZorvIDE"), QStringLiteral("--reset"), QStringLiteral("--lang"),
                         QStringLiteral("ru")});
    QString transport, product;
    QCOMPARE(runIde(arguments.count(), arguments.values(), &transport, &product), int(RunEnd));

    QCOMPARE(dialogs.records().size(), 2);
    QCOMPARE(dialogs.unexpectedCount(), 0);
    QCOMPARE(question.title, QStringLiteral("Сброс настроек"));
    QCOMPARE(question.text, QStringLiteral("Вы действительно хотите сбросить <b>все</b> настройки?<br>"
                                           "Это действие нельзя отменить!"));
    QCOMPARE(question.buttons, QStringList({QStringLiteral("&Да"), QStringLiteral("&Нет")}));
    QCOMPARE(dialogs.records()[0].defaultButton, int(QMessageBox::No));
    QCOMPARE(cleared.title, QStringLiteral("Сброс настроек"));
    QCOMPARE(cleared.text, QStringLiteral("Настройки сброшены"));
    QCOMPARE(keysAtStart, QStringList({QStringLiteral("UI/Language")}));
    // The language option is ignored after a confirmed reset: the store and
    // the window have the system's language.
    QCOMPARE(QSettings().value(QStringLiteral("UI/Language")).toString(), QLocale::system().name());
    QCOMPARE(windowConnectText, systemLanguageConnectText());
}

void RunModesTest::resetDeclined()
{
    {
        QSettings settings;
        settings.setValue(QStringLiteral("Poll"), 300);
        settings.setValue(QStringLiteral("UI/Language"), QStringLiteral("en_US"));
    }
    SeenBox question;
    DialogRecorder dialogs;
    dialogs.answer(pressAndKeep(QMessageBox::No, &question));
    QString windowConnectText;
    setIdeWindowShownHook([&](VyASMWindow *window) {
        windowConnectText = connectText(window);
        closeSoon(window);
    });
    Arguments arguments({QStringLiteral("ZorvIDE"), QStringLiteral("--reset"), QStringLiteral("-l"),
                         QStringLiteral("ru")});
    QString transport, product;
    QCOMPARE(runIde(arguments.count(), arguments.values(), &transport, &product), int(RunEnd));
    QCOMPARE(dialogs.records().size(), 1);
    QCOMPARE(question.title, QStringLiteral("Сброс настроек"));
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("Poll")).toInt(), 300);
    QCOMPARE(settings.value(QStringLiteral("UI/Language")).toString(), QStringLiteral("ru"));
    QCOMPARE(windowConnectText, QStringLiteral("Подключить"));
}

void RunModesTest::resetInStoredLanguage()
{
    // Without --lang the question speaks the stored language.
    QSettings().setValue(QStringLiteral("UI/Language"), QStringLiteral("ru_RU"));
    SeenBox question;
    DialogRecorder dialogs;
    dialogs.answer(pressAndKeep(QMessageBox::No, &question));
    setIdeWindowShownHook([](VyASMWindow *window) { closeSoon(window); });
    Arguments arguments({QStringLiteral("ZorvIDE"), QStringLiteral("--reset")});
    QString transport, product;
    QCOMPARE(runIde(arguments.count(), arguments.values(), &transport, &product), int(RunEnd));
    QCOMPARE(dialogs.records().size(), 1);
    QCOMPARE(question.title, QStringLiteral("Сброс настроек"));
    QCOMPARE(question.text, QStringLiteral("Вы действительно хотите сбросить <b>все</b> настройки?<br>"
                                           "Это действие нельзя отменить!"));
    QCOMPARE(question.buttons, QStringList({QStringLiteral("&Да"), QStringLiteral("&Нет")}));
    QCOMPARE(QSettings().value(QStringLiteral("UI/Language")).toString(), QStringLiteral("ru_RU"));
    // The command line's translators went with it; the pass's own were removed at its end.
    QCOMPARE(QCoreApplication::translate("main", "Reset settings"), QStringLiteral("Reset settings"));
}

void RunModesTest::languageOption()
{
    QString connectText;
    setIdeWindowShownHook([&](VyASMWindow *window) {
        connectText = window->findChild<QAction *>(QStringLiteral("actionConnect"))->text();
        window->findChild<QAction *>(QStringLiteral("actionTerminal"))->trigger();
        Gallery(QStringLiteral("light")).save(window, QStringLiteral("window-russian"));
        closeSoon(window);
    });
    Arguments arguments({QStringLiteral("ZorvIDE"), QStringLiteral("--lang"), QStringLiteral("ru")});
    QString transport, product;
    QCOMPARE(runIde(arguments.count(), arguments.values(), &transport, &product), int(RunEnd));
    QCOMPARE(QSettings().value(QStringLiteral("UI/Language")).toString(), QStringLiteral("ru"));
    QCOMPARE(connectText, QStringLiteral("Подключить"));
    // The translators went with the pass.
    QCOMPARE(QCoreApplication::translate("VyASMWindow", "Connect"), QStringLiteral("Connect"));
}

void RunModesTest::restartPass()
{
    // The second pass must not look at the command line again: a second
    // reset question would be an unexpected box.
    DialogRecorder dialogs;
    dialogs.press(QMessageBox::No);
    int passes = 0;
    bool fontReloaded = false;
    setIdeWindowShownHook([&](VyASMWindow *window) {
        ++passes;
        if (passes == 1) {
            QTimer::singleShot(0, window, []() { QCoreApplication::exit(IdeRestartExitCode); });
            return;
        }
        fontReloaded = QMaterialIcon::instance()->isLoaded() &&
                       !window->findChild<QAction *>(QStringLiteral("actionConnect"))->icon().isNull();
        closeSoon(window);
    });
    Arguments arguments({QStringLiteral("ZorvIDE"), QStringLiteral("--reset")});
    QString transport, product;
    const int exitCode = runModeLoop([&](int mode) {
        if (mode != RunIde)
            return -1;
        return runIde(arguments.count(), arguments.values(), &transport, &product);
    });
    QCOMPARE(exitCode, 0);
    QCOMPARE(passes, 2);
    QVERIFY(fontReloaded);
    QCOMPARE(dialogs.records().size(), 1);
    QCOMPARE(dialogs.unexpectedCount(), 0);
}

void RunModesTest::firmwareUpdateHandOver()
{
    // The firmware-update action ends the loop with 255 after a USB connection.
    setIdeWindowShownHook([](VyASMWindow *window) {
        window->dfuTransport = QStringLiteral("usb");
        window->dfuProduct = QStringLiteral("IO DFU");
        QTimer::singleShot(0, window, []() { QCoreApplication::exit(IdeFirmwareUpdateExitCode); });
    });
    Arguments arguments({QStringLiteral("ZorvIDE")});
    QString transport, product;
    QCOMPARE(runIde(arguments.count(), arguments.values(), &transport, &product), int(RunDfu));
    QCOMPARE(transport, QStringLiteral("usb"));
    QCOMPARE(product, QStringLiteral("IO DFU"));
}

QTEST_APPLESS_MAIN(RunModesTest)
#include "tst_runmodes.moc"
