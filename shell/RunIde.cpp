// One pass of the IDE: application object, command line (its help and
// errors already in the interface language), single-instance test, settings
// reset (its question in that language too) and language, theme,
// translators, main window.
#include "AppIdentity.h"
#include "DarkMode.h"
#include "DialogHook.h"
#include "GroupBoxTitleStyle.h"
#include "Preferences.h"
#include "QMaterialIcon.h"
#include "RunModes.h"
#include "ShellResources.h"
#include "SingleAppHandler.h"
#include "UiLanguages.h"
#include "VyASMWindow.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include <cstdio>

namespace {

// What outlives the passes of one process.
struct IdeProcessState
{
    QCommandLineParser parser;
    bool firstPass = true;
    std::function<void(VyASMWindow *)> windowShownHook;
};

IdeProcessState &processState()
{
    static IdeProcessState state;
    return state;
}

enum class CommandLineResult { Run, Exit, Error };

void registerOptions(QCommandLineParser &parser)
{
    parser.addVersionOption();
    parser.addHelpOption();
    parser.setApplicationDescription(
        QCoreApplication::translate("main", "Velmora Zorv Integrated Development Environment."));
    addDarkModeOption(&parser);
    parser.addOption(QCommandLineOption(QStringLiteral("reset"),
                                        QCoreApplication::translate("main", "Reset all settings to their default value.")));
    parser.addOption(QCommandLineOption({QStringLiteral("l"), QStringLiteral("lang")},
                                        QCoreApplication::translate("main", "Set UI language to <lang>."),
                                        QStringLiteral("lang")));
    parser.addOption(QCommandLineOption({QStringLiteral("d"), QStringLiteral("dfu")},
                                        QCoreApplication::translate("main", "Run in DFU mode.")));
}

// As QCommandLineParser::process, but hands the outcome back instead of
// ending the process, so the pass can release the instance guard first.
CommandLineResult processCommandLine(QCommandLineParser &parser)
{
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(parser.errorText()));
        return CommandLineResult::Error;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return CommandLineResult::Exit;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return CommandLineResult::Exit;
    }
    return CommandLineResult::Run;
}

// The language the command line speaks in: the one -l/--lang names, else
// the stored one. A quiet parse of its own: the command line's errors are
// reported by the parse that follows, in this language.
QString commandLineLanguage()
{
    QCommandLineParser parser;
    registerOptions(parser);
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(QStringLiteral("lang")))
        return parser.value(QStringLiteral("lang"));
    QSettings settings;
    return Preferences::Language.read(settings);
}

void resetOrStoreLanguage(const QCommandLineParser &parser, QSettings &settings)
{
    if (parser.isSet(QStringLiteral("reset"))) {
        const QMessageBox::StandardButton answer = DialogHook::question(
            nullptr, QCoreApplication::translate("main", "Reset settings"),
            QCoreApplication::translate("main", "Are you sure you want to reset <b>all</b> settings?<br>"
                                                "This operation cannot be undone!"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            settings.clear();
            Preferences::Language.write(settings, QLocale::system().name());
            DialogHook::information(nullptr, QCoreApplication::translate("main", "Reset settings"),
                                    QCoreApplication::translate("main", "Settings have been cleared"));
            return;
        }
    }
    if (parser.isSet(QStringLiteral("lang")))
        Preferences::Language.write(settings, parser.value(QStringLiteral("lang")));
    else if (!settings.contains(Preferences::Language.name()))
        Preferences::Language.write(settings, QLocale::system().name());
}

} // namespace

void setIdeWindowShownHook(std::function<void(VyASMWindow *window)> hook)
{
    processState().windowShownHook = std::move(hook);
}

int runIde(int argc, char **argv, QString *dfuTransport, QString *dfuProduct)
{
    IdeProcessState &state = processState();
    int applicationArgc = argc;
    // The IDE draws nothing with OpenGL: without this the X11 platform
    // loads the GLX integration, and with it a software OpenGL driver, at
    // every start (a fifth of a second and more). A user's own choice stays.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    auto *application = new QApplication(applicationArgc, argv);
    initShellResources();
    applyApplicationIdentity();

    // The command line belongs to the process that was given it: its help,
    // version and errors are told here, also while another instance runs.
    QList<QTranslator *> commandLineTranslators;
    const bool firstPass = state.firstPass;
    if (firstPass) {
        state.firstPass = false;
        // The options' descriptions are translated as they are registered,
        // Qt's own texts of the parser and the message boxes as they are
        // shown: the translators come first.
        commandLineTranslators = installTranslators(commandLineLanguage(), QStringLiteral("lang"));
        registerOptions(state.parser);
        const CommandLineResult commandLine = processCommandLine(state.parser);
        if (commandLine != CommandLineResult::Run) {
            removeTranslators(commandLineTranslators);
            delete application;
            return commandLine == CommandLineResult::Exit ? RunEnd : -1;
        }
    }

    auto *instance = new SingleAppHandler(application);
    if (!instance->isFirstInstance()) {
        // The running instance writes its settings when it ends: a reset
        // made beside it would be undone in part.
        const bool resetRefused = firstPass && state.parser.isSet(QStringLiteral("reset"));
        if (resetRefused) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                         qPrintable(QCoreApplication::translate(
                             "main", "The settings cannot be reset while ZorvIDE runs. Close it, then try again.")));
        } else {
            instance->sendMessage(QStringLiteral("show"));
        }
        removeTranslators(commandLineTranslators);
        delete instance;
        delete application;
        return resetRefused ? -1 : RunEnd;
    }

    QMaterialIcon *icons = QMaterialIcon::instance();
    if (!icons->firstUse) {
        // The font and the palette went with the previous application object.
        icons->unload();
        icons->load();
        reapplyDarkMode();
    }
    icons->firstUse = false;

    if (firstPass) {
        QSettings settings;
        resetOrStoreLanguage(state.parser, settings);
        setupDarkMode(&state.parser, Preferences::DarkMode.name());
        icons->setDarkMode(isDarkMode());
        // A confirmed reset stores the system's language: the window follows
        // the store, as on every pass.
        removeTranslators(commandLineTranslators);
    }

    const QList<QTranslator *> translators = loadTranslators(*application, nullptr, QStringLiteral("lang"));
    fitGroupBoxTitles();

    auto *window = new VyASMWindow;
    QObject::connect(instance, &SingleAppHandler::incomingMessage, window, &VyASMWindow::externalMessage);
    window->restoreSettings();
    window->show();
    if (state.windowShownHook)
        state.windowShownHook(window);
    const int exitCode = QApplication::exec();

    *dfuTransport = window->dfuTransport;
    *dfuProduct = window->dfuProduct;
    window->saveSettings();
    delete window;

    removeTranslators(translators);
    const int next = nextRunModeAfterIde(exitCode);
    delete instance;
    delete application;
    return next;
}
