// Pictures of the debugger page stopped in a real program, in the light and
// in the dark look, for a person to look at (one process per look).
#include "Gallery.h"
#include "Scenario.h"
#include "SettingsSandbox.h"
#include "TestProject.h"
#include "VyASMDebugger.h"

#include <DarkMode.h>
#include <QMaterialIcon.h>
#include <SystemTheme.h>

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QStackedWidget>
#include <QToolBox>
#include <QTreeView>

class DebuggerGalleryTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ZORV_SCENARIO_INIT(); }
    void lightLook() { render(false); }
    void darkLook() { render(true); }

private:
    void render(bool dark);
};

void DebuggerGalleryTest::render(bool dark)
{
    SettingsSandbox sandbox;
    SystemTheme::setQuery([dark] { return dark; });
    setupDarkMode(nullptr, "DarkMode");
    QCOMPARE(isDarkMode(), dark);
    QMaterialIcon::instance()->setDarkMode(dark);
    Gallery gallery(dark ? "dark" : "light");

    QFile document(QStringLiteral(DEBUGGER_FIXTURE_JSON));
    QVERIFY(document.open(QIODevice::ReadOnly));
    const QByteArray json = document.readAll();

    VyASMDebugger page;
    page.resize(1100, 700);
    QFile script(QStringLiteral(DEBUGGER_DATA_DIR "/stepping.zos"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    TestProject sources({{"stepping.zos", script.readAll()}});
    QVERIFY(sources.isValid());
    page.setProject(sources.project());
    QVERIFY(page.loadDisassembly(json));
    page.setMode(VyASMDebugger::RunToMain);

    // A stop inside square(): the VM record, interrupt level, registers, RAM.
    const tvar squareBody = page.locations().first().start + 6;
    page.storeFlags(0x0800 | 0x1000);
    page.setStackDepth(12);
    page.setRamSize(64);
    page.setRegisterCount(7);
    page.storeInterruptLevel(0);
    page.updateRegisters({3, 3, 0, 0, squareBody, 9, 12});
    QByteArray ram;
    for (int i = 0; i < page.ramModel()->size(); ++i)
        ram.append(char(i < 16 ? "Hello, debugger!"[i] : i * 7));
    for (int offset = 0; offset < ram.size(); offset += 48)
        page.setRam(offset, ram.mid(offset, 48));
    page.updateRam();
    page.updateInfo();
    page.findChild<QTreeView *>("runtimeTree")->expandAll();
    QCOMPARE(page.mode(), VyASMDebugger::Step);
    QVERIFY(page.currentLocation());

    QVERIFY(!gallery.save(&page, "debugger-source").isEmpty());

    // The page as the main window places it: built alone, then put into a
    // stacked widget. The source view keeps the colours of the look.
    {
        QStackedWidget host;
        host.resize(900, 600);
        auto *hosted = new VyASMDebugger();
        host.addWidget(new QWidget);
        host.addWidget(hosted);
        host.setCurrentIndex(1);
        QVERIFY(!gallery.save(&host, "debugger-in-window").isEmpty());
        const QColor base = hosted->findChild<QWidget *>("codeEditor")->palette().color(QPalette::Base);
        QCOMPARE(base.lightness() < 128, dark);
    }

    // The listing with the marked row, and the RAM page in hexadecimal.
    page.findChild<QComboBox *>("codeViewCombo")->setCurrentIndex(0);
    QMetaObject::invokeMethod(&page, "codeViewActivated", Q_ARG(int, 0));
    page.registersModel()->setFormat(QRegisterTableModel::Hex);
    QTest::qWait(0);
    QVERIFY(!gallery.save(&page, "debugger-listing").isEmpty());
    page.ramModel()->setFormat(QRamTableModel::ASCII);
    page.findChild<QToolBox *>("toolBox")->setCurrentIndex(1);
    QVERIFY(!gallery.save(&page, "debugger-ram").isEmpty());
}

QTEST_MAIN(DebuggerGalleryTest)
#include "tst_debuggergallery.moc"
