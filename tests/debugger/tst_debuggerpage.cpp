// The debugger page driven as the main window drives it: VM records, registers,
// stack and RAM through its slots, velmora-zdb's real disassembly document,
// source lookup and the stepping modes against the real debug server.
#include "SettingsSandbox.h"
#include "SourceRangeText.h"
#include "TestProject.h"
#include "VyASMDebugger.h"
#include "ZdbDebugServer.h"
#include "ZorvProjectBuild.h"

#include <DarkMode.h>
#include <QMaterialIcon.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBox>
#include <QTreeView>


namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString flagValue(VyASMDebugger &page, int group, int row)
{
    QStandardItemModel *model = page.flagsModel();
    const QModelIndex parent = model->index(group, 0);
    return model->index(row, 1, parent).data().toString();
}

QStringList registerNames(QRegisterTableModel *model)
{
    QStringList names;
    for (int i = 0; i < model->rowCount(); ++i)
        names.append(model->name(i));
    return names;
}

QString highlightedText(VyASMDebugger &page)
{
    return highlightedText(page.findChild<QTextEdit *>(QStringLiteral("codeEditor")));
}

// Builds the project as the IDE does and disassembles the image with the
// real velmora-zdb; its JSON document, or nothing.
QByteArray buildAndDisassemble(ZorvProject *project)
{
    if (!ZorvProjectBuild::run(project, nullptr, {}, {}).ok)
        return QByteArray();
    QProcess zdb;
    zdb.start(QStringLiteral(ZDB_PROGRAM),
              {QStringLiteral("-j"), QStringLiteral("-d"), project->absolutePath(project->output())});
    if (!zdb.waitForFinished(30000)) {
        zdb.kill();
        zdb.waitForFinished(5000);
        return QByteArray();
    }
    return zdb.exitCode() == 0 ? zdb.readAllStandardOutput() : QByteArray();
}

} // namespace

class DebuggerPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formAtStart();
    void vmRecordBuildsRegistersStackAndRam();
    void flagsTree_data();
    void flagsTree();
    void registersMoveTheProgramCounter();
    void realDocumentFillsListingAndFunctionTable();
    void programCounterMarksRowAndSmallestRange();
    void sourceLookupEdges();
    void sourcesFromARealProject();
    void eachDebugStartShowsTheBuiltText();
    void byteColumnsToCharacters_data();
    void byteColumnsToCharacters();
    void denseScriptShowsTheListingWhereItHasNoLocations();
    void damagedDocuments_data();
    void damagedDocuments();
    void steppingModesEndAtANewSourceRange();
    void steppingARealProgram();
    void boundedStepping_data();
    void boundedStepping();
    void themeSetting_data();
    void themeSetting();

private:
    QScopedPointer<SettingsSandbox> m_sandbox;
    QByteArray m_document;
    // A project holding the script of the disassembly document.
    QScopedPointer<TestProject> m_sources;
};

void DebuggerPageTest::initTestCase()
{
    m_sandbox.reset(new SettingsSandbox);
    QVERIFY(m_sandbox->isValid());
    m_document = readFile(QStringLiteral(DEBUGGER_FIXTURE_JSON));
    QVERIFY2(!m_document.isEmpty(), DEBUGGER_FIXTURE_JSON);
    m_sources.reset(new TestProject({{"stepping.zos", readFile(DEBUGGER_DATA_DIR "/stepping.zos")}}));
    QVERIFY(m_sources->isValid());
}

void DebuggerPageTest::formAtStart()
{
    VyASMDebugger page;
    QCOMPARE(page.objectName(), QStringLiteral("VyASMDebugger"));
    QCOMPARE(page.mode(), VyASMDebugger::Init);
    auto *stack = page.findChild<QStackedWidget *>("stackedWidget");
    auto *combo = page.findChild<QComboBox *>("codeViewCombo");
    QVERIFY(stack && combo);
    QCOMPARE(stack->currentIndex(), 1);
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(combo->itemText(1), QStringLiteral("Source Code"));
    QVERIFY(page.findChild<QCheckBox *>("codeSwitchCheck")->isChecked());
    QVERIFY(page.findChild<QPushButton *>("ramSyncButton")->isHidden());
    QCOMPARE(page.findChild<QToolBox *>("toolBox")->currentIndex(), 0);
    for (const char *name : {"registersView", "stackView", "vtableView", "ramView", "asmTable"})
        QVERIFY2(page.findChild<QTableView *>(name)->model(), name);

    // The flags tree: two groups, collapsed, values empty until the first redraw.
    QStandardItemModel *tree = page.flagsModel();
    QCOMPARE(tree->rowCount(), 2);
    QCOMPARE(tree->item(0)->text(), QStringLiteral("Virtual Machine Flags"));
    QCOMPARE(tree->item(0)->rowCount(), 5);
    QCOMPARE(tree->item(1)->rowCount(), 2);
    QCOMPARE(flagValue(page, 0, 0), QString());
    auto *treeView = page.findChild<QTreeView *>("runtimeTree");
    QVERIFY(!treeView->isExpanded(tree->index(0, 0)));
    page.findChild<QAbstractButton *>("runtimeExpandTool")->click();
    QVERIFY(treeView->isExpanded(tree->index(0, 0)));
    page.findChild<QAbstractButton *>("runtimeCollapseTool")->click();
    QVERIFY(!treeView->isExpanded(tree->index(1, 0)));

    // Before any location the source page cannot be chosen; the listing can.
    QMetaObject::invokeMethod(&page, "codeViewActivated", Q_ARG(int, 1));
    QCOMPARE(stack->currentIndex(), 1);
    QMetaObject::invokeMethod(&page, "codeViewActivated", Q_ARG(int, 0));
    QCOMPARE(stack->currentIndex(), 0);
    QMetaObject::invokeMethod(&page, "codeViewActivated", Q_ARG(int, 1));
    QCOMPARE(stack->currentIndex(), 0);

    QSignalSpy sync(&page, &VyASMDebugger::syncRam);
    QMetaObject::invokeMethod(&page, "on_ramSyncButton_clicked");
    QCOMPARE(sync.count(), 1);
}

void DebuggerPageTest::vmRecordBuildsRegistersStackAndRam()
{
    VyASMDebugger page;
    const struct
    {
        tvar count;
        QStringList names;
    } registerCases[] = {
        {7, {"%EAX", "%EBX", "%ECX", "%EDX", "%EIP", "%EBP", "%ESP"}},
        {9, {"%EAX", "%EBX", "%ECX", "%EDX", "%EIP", "%EBP", "%ESP", "REG8", "REG9"}},
        {3, {"%EAX", "%EBX", "%ECX"}},
        {0, {}},
    };
    for (const auto &c : registerCases) {
        page.setRegisterCount(c.count);
        QCOMPARE(registerNames(page.registersModel()), c.names);
    }
    // A damaged record with a huge count is capped, not allocated.
    page.setRegisterCount(0xFFFFFFFFu);
    QVERIFY(page.registersModel()->rowCount() <= 256);

    // Stack depth 0: no rows, updateRam does nothing.
    page.setStackDepth(0);
    page.setRamSize(16);
    page.updateRam();
    QCOMPARE(page.stackModel()->rowCount(), 0);
    QCOMPARE(page.ramModel()->size(), 16);

    // 256 bytes of RAM and 128 stack words: the window holds 768 bytes and its
    // last 512 bytes are the stack, V0 being the last word.
    page.setStackDepth(128);
    page.setRamSize(256);
    QCOMPARE(page.ramModel()->size(), 768);
    QCOMPARE(page.stackModel()->name(127), QStringLiteral("V127"));
    QByteArray ram(768, '\0');
    for (int word = 0; word < 192; ++word) {
        const tvar value = 0x11000000u + tvar(word);
        for (int b = 0; b < 4; ++b)
            ram[4 * word + b] = char(value >> (8 * b));
    }
    for (int offset = 0; offset < ram.size(); offset += 200)
        page.setRam(offset, ram.mid(offset, 200));
    page.updateRam();
    QCOMPARE(page.stackModel()->value(0), 0x11000000u + 191);
    QCOMPARE(page.stackModel()->value(127), 0x11000000u + 64);

    // A RAM window smaller than the stack leaves the words it cannot hold alone.
    page.setStackDepth(4);
    page.setRamSize(0);
    page.ramModel()->resize(8);
    page.setRam(0, QByteArray("\x01\x00\x00\x00\x02\x00\x00\x00", 8));
    page.updateRam();
    QCOMPARE(page.stackModel()->value(0), 2u);
    QCOMPARE(page.stackModel()->value(1), 1u);
    QCOMPARE(page.stackModel()->value(2), 0u);

    // reset empties the function table, registers and RAM but keeps the stack rows.
    page.setRegisterCount(7);
    page.storeFlags(0x800);
    page.reset();
    QCOMPARE(page.registersModel()->rowCount(), 0);
    QCOMPARE(page.ramModel()->size(), 0);
    QCOMPARE(page.stackModel()->rowCount(), 4);
    QCOMPARE(page.flags(), 0u);
}

void DebuggerPageTest::flagsTree_data()
{
    QTest::addColumn<tvar>("flags");
    QTest::addColumn<QStringList>("vmValues"); // Error, Segv, Halt, Ack, Crypt
    QTest::newRow("clear") << tvar(0) << QStringList{"no error", "off", "off", "off", "off"};
    QTest::newRow("segv, halt, ack") << tvar(0x180A)
                                     << QStringList{"segmentation fault", "off", "on", "on", "off"};
    QTest::newRow("unknown code") << tvar(0x10B) << QStringList{"unknown code", "on", "off", "off", "off"};
    QTest::newRow("crypt, suspended, no irq")
        << tvar(0x2607) << QStringList{"stack overflow", "off", "off", "off", "on"};
    QTest::newRow("code 255") << tvar(0xFF) << QStringList{"unknown code", "off", "off", "off", "off"};
}

void DebuggerPageTest::flagsTree()
{
    QFETCH(tvar, flags);
    QFETCH(QStringList, vmValues);
    VyASMDebugger page;
    page.storeFlags(flags);
    page.storeInterruptLevel(2);
    page.setStackDepth(17);
    QCOMPARE(flagValue(page, 0, 0), QString()); // stored only, not drawn
    page.updateInfo();
    for (int row = 0; row < vmValues.size(); ++row)
        QCOMPARE(flagValue(page, 0, row), vmValues.at(row));
    QCOMPARE(flagValue(page, 1, 0), QStringLiteral("2"));
    QCOMPARE(flagValue(page, 1, 1), QStringLiteral("17"));
    const QModelIndex segv = page.flagsModel()->index(1, 1, page.flagsModel()->index(0, 0));
    QVERIFY(segv.data(Qt::DecorationRole).isValid());

    // The slots store and redraw at once; reset does not redraw.
    page.updateFlags(0);
    QCOMPARE(flagValue(page, 0, 0), QStringLiteral("no error"));
    page.updateISR(5);
    QCOMPARE(flagValue(page, 1, 0), QStringLiteral("5"));
    page.reset();
    QCOMPARE(flagValue(page, 1, 0), QStringLiteral("5"));
}

void DebuggerPageTest::registersMoveTheProgramCounter()
{
    VyASMDebugger page;
    QVERIFY(page.loadDisassembly(m_document));
    QSignalSpy modes(&page, &VyASMDebugger::modeChanged);

    page.setRegisterCount(4);
    page.updateRegisters({1, 2, 3, 4});
    QCOMPARE(page.registersModel()->value(3), 4u);
    QCOMPARE(page.listingModel()->eip(), 0u);
    QCOMPARE(page.mode(), VyASMDebugger::Init);

    page.setRegisterCount(7);
    page.updateRegisters({1, 2, 3}); // wrong length: ignored
    QCOMPARE(page.registersModel()->value(0), 0u);
    page.updateRegisters({1, 2, 3, 4, 55, 6, 7});
    QCOMPARE(page.listingModel()->eip(), 55u);
    QCOMPARE(page.mode(), VyASMDebugger::Step); // the first stop after Init
    QCOMPARE(modes.count(), 1);
}

void DebuggerPageTest::realDocumentFillsListingAndFunctionTable()
{
    VyASMDebugger page;
    QSignalSpy syms(&page, &VyASMDebugger::debugsyms);
    QVERIFY(page.loadDisassembly(m_document));
    QCOMPARE(syms.count(), 1);
    QCOMPARE(syms.at(0).at(0).toBool(), true);

    const QJsonObject root = QJsonDocument::fromJson(m_document).object();
    QCOMPARE(page.listingModel()->rowCount(), root.value("text").toArray().size());
    QCOMPARE(registerNames(page.functionTableModel()),
             (QStringList{"ack", "bss", "exti", "main", "msg", "segv"}));
    const tvar main = tvar(root.value("table").toObject().value("main").toInt());
    QCOMPARE(page.functionTableModel()->value(3), main);
    QCOMPARE(page.files(), QStringList{"stepping.zos"});
    QVERIFY(page.locations().size() > 5);

    // The first row as the listing shows it.
    AsmViewModel *listing = page.listingModel();
    const QJsonObject first = root.value("text").toArray().at(0).toObject();
    QCOMPARE(listing->index(0, 0).data().toString(),
             QStringLiteral("0x%1").arg(first.value("EIP").toInt(), 8, 16, QLatin1Char('0')));
    QVERIFY(listing->index(0, 1).data().toString().startsWith(first.value("opname").toString() + " (0x"));
}

// The source text of a range, cut from the file by line and column.
QString rangeText(const QStringList &lines, const DebugLocation &loc)
{
    QString text;
    for (tvar line = loc.fromLine; line <= loc.toLine; ++line) {
        const QString &whole = lines.at(int(line - 1));
        const int from = line == loc.fromLine ? int(loc.fromColumn - 1) : 0;
        const int to = line == loc.toLine ? int(loc.toColumn - 1) : whole.size();
        if (line != loc.fromLine)
            text.append(QLatin1Char('\n'));
        text.append(whole.mid(from, to - from));
    }
    return text;
}

void DebuggerPageTest::programCounterMarksRowAndSmallestRange()
{
    VyASMDebugger page;
    page.resize(900, 600);
    page.show();
    page.setProject(m_sources->project());
    QVERIFY(page.loadDisassembly(m_document));
    page.setRegisterCount(7);
    AsmViewModel *listing = page.listingModel();
    QSignalSpy selected(listing, &AsmViewModel::rowSelected);
    auto *stack = page.findChild<QStackedWidget *>("stackedWidget");
    auto *combo = page.findChild<QComboBox *>("codeViewCombo");
    const QStringList lines =
        QString::fromUtf8(readFile(DEBUGGER_DATA_DIR "/stepping.zos")).split(QLatin1Char('\n'));

    // Every instruction of the real image: its row is the only marked one and
    // the source view highlights the smallest range around it.
    int inRange = 0;
    for (int row = 0; row < listing->rowCount(); ++row) {
        const tvar address = listing->row(row).eip;
        page.updateRegisters({0, 0, 0, 0, address, 0, 0});
        for (int other : {0, row, listing->rowCount() - 1})
            QCOMPARE(listing->index(other, 2).data(Qt::BackgroundRole).isValid(), other == row);
        const DebugLocation *smallest = nullptr;
        for (const DebugLocation &loc : page.locations())
            if (loc.contains(address) && (!smallest || loc.length() < smallest->length()))
                smallest = &loc;
        if (!smallest) {
            QCOMPARE(stack->currentIndex(), 0);
            QCOMPARE(combo->currentIndex(), 0);
            continue;
        }
        ++inRange;
        QCOMPARE(highlightedText(page), rangeText(lines, *smallest));
        QCOMPARE(stack->currentIndex(), 1);
        QCOMPARE(combo->currentIndex(), 1);
    }
    QVERIFY(inRange > 20);
    QCOMPARE(selected.count(), listing->rowCount());
    QCOMPARE(selected.last().at(0).toInt(), listing->rowCount() - 1);

    // An address in no range shows the listing when "Auto" is on, and keeps
    // the page when it is off.
    page.updateRegisters({0, 0, 0, 0, 0xFFFF, 0, 0});
    QCOMPARE(stack->currentIndex(), 0);
    page.findChild<QCheckBox *>("codeSwitchCheck")->setChecked(false);
    page.updateRegisters({0, 0, 0, 0, page.locations().first().start, 0, 0});
    QCOMPARE(stack->currentIndex(), 0);
}

void DebuggerPageTest::sourceLookupEdges()
{
    // A hand-made document: a file with a NUL byte, nested and equal ranges,
    // a range at line 0, a range past the text and an index past the file list.
    const QByteArray json = R"({"table":{},"text":[],"extensions":[
        {"type":"XX","data":{}}, "not an object",
        {"type":"DS","data":{"files":["a.zos","missing.zos"],"debug_loc":[
          {"start":16,"end":64,"idx":0,"from":{"line":1,"column":1},"to":{"line":2,"column":4}},
          {"start":24,"end":32,"idx":0,"from":{"line":2,"column":1},"to":{"line":2,"column":3}},
          {"start":80,"end":88,"idx":0,"from":{"line":1,"column":1},"to":{"line":1,"column":3}},
          {"start":80,"end":88,"idx":0,"from":{"line":2,"column":1},"to":{"line":2,"column":2}},
          {"start":96,"end":100,"idx":0,"from":{"line":0,"column":0},"to":{"line":0,"column":5}},
          {"start":100,"end":104,"idx":0,"from":{"line":9,"column":1},"to":{"line":9,"column":5}},
          {"start":104,"end":108,"idx":0,"from":{"line":1,"column":2},"to":{"line":1,"column":99999}},
          {"start":200,"end":208,"idx":7,"from":{"line":1,"column":1},"to":{"line":1,"column":2}},
          {"start":300,"end":308,"idx":1,"from":{"line":1,"column":1},"to":{"line":1,"column":2}}
        ]}},
        {"type":"DS","data":{"files":["other.zos"],"debug_loc":[]}}]})";
    TestProject sources({{"a.zos", QByteArray("abc\ndefg\0hidden", 15)}});
    QVERIFY(sources.isValid());
    VyASMDebugger page;
    page.setProject(sources.project());
    QVERIFY(page.loadDisassembly(json));
    QCOMPARE(page.files(), (QStringList{"a.zos", "missing.zos"})); // the first DS wins
    QCOMPARE(page.locations().size(), 9);
    auto *editor = page.findChild<QTextEdit *>("codeEditor");

    const struct
    {
        tvar eip;
        bool shown;
        const char *highlight;
    } cases[] = {
        {0x1C, true, "de"},            // [24,32) inside [16,64): the smaller wins
        {0x10, true, "abc\ndef"},      // start is inside
        {0x40, false, ""},             // end is outside
        {0x50, true, "ab"},            // two equal lengths: the first in the list
        {0x60, false, ""},             // line 0 never highlights
        {0x64, false, ""},             // line 9 of a two-line text
        {0x68, true, "bc\ndefg"},      // column past the text stays inside it
        {0xC8, false, ""},             // file index past the list: never chosen
    };
    for (const auto &c : cases) {
        QCOMPARE(page.showLocation(c.eip), c.shown);
        if (c.shown)
            QCOMPARE(highlightedText(page), QString::fromLatin1(c.highlight));
    }
    QCOMPARE(editor->toPlainText(), QStringLiteral("abc\ndefg")); // up to the NUL byte

    // A file saved again is not read again: the view keeps the text the
    // listing was shown with until the next load.
    {
        QFile file(sources.filePath("a.zos"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("changed");
    }
    QVERIFY(page.showLocation(0x1C));
    QCOMPARE(highlightedText(page), QStringLiteral("de"));
    QCOMPARE(editor->toPlainText(), QStringLiteral("abc\ndefg"));

    // An unreadable file empties the view, clears the current location and
    // stops stepping; the next lookup reads again, the kept text of a file
    // read before included.
    page.setMode(VyASMDebugger::Next);
    QVERIFY(!page.showLocation(300));
    QCOMPARE(editor->toPlainText(), QString());
    QVERIFY(!page.currentLocation());
    QCOMPARE(page.mode(), VyASMDebugger::Step);
    QVERIFY(page.showLocation(0x50));
    QCOMPARE(editor->toPlainText(), QStringLiteral("abc\ndefg"));

    // The next load reads the file as it is now, unless it comes with the
    // texts its image was built from: those are shown, whatever is on disk.
    QVERIFY(page.loadDisassembly(json));
    QVERIFY(!page.showLocation(0x1C)); // the new text has no line 2
    QCOMPARE(editor->toPlainText(), QStringLiteral("changed"));
    QVERIFY(page.loadDisassembly(json, {{"a.zos", "built\nfrom this"}, {"missing.zos", "kept"}}));
    QVERIFY(page.showLocation(0x1C));
    QCOMPARE(highlightedText(page), QStringLiteral("fr"));
    QCOMPARE(editor->toPlainText(), QStringLiteral("built\nfrom this"));
    QVERIFY(page.showLocation(300));
    QCOMPARE(editor->toPlainText(), QStringLiteral("kept"));

    // Without a project nothing is looked up.
    page.clearProject();
    QVERIFY(!page.showLocation(0x1C));
}

void DebuggerPageTest::sourcesFromARealProject()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString script = folder.filePath("stepping.zos");
    QVERIFY(QFile::copy(DEBUGGER_DATA_DIR "/stepping.zos", script));
    QScopedPointer<ZorvProject> project(ZorvProject::create(script, {}, "stepping", "tester", ""));
    QVERIFY(project->save());
    QSignalSpy projectErrors(project.data(), &ZorvProject::error);

    VyASMDebugger page;
    page.setProject(project.data());
    QCOMPARE(page.project(), project.data());
    QVERIFY(page.loadDisassembly(m_document));
    const tvar main = page.functionTableModel()->value(3);
    QVERIFY(page.showLocation(main));
    QCOMPARE(highlightedText(page), QStringLiteral("result = sumOfSquares(3)"));
    QCOMPARE(page.shownFile(), QStringLiteral("stepping.zos"));

    // The file went away before the next start: the project reports it, the
    // page stops showing it.
    page.clearProject();
    QVERIFY(!page.showLocation(main));
    QVERIFY(QFile::remove(script));
    page.setProject(project.data());
    QVERIFY(page.loadDisassembly(m_document));
    page.setMode(VyASMDebugger::Next);
    QVERIFY(!page.showLocation(main));
    QCOMPARE(page.mode(), VyASMDebugger::Step);
    QCOMPARE(projectErrors.count(), 1);
    QVERIFY(projectErrors.at(0).at(0).toString().startsWith("Cannot read item stepping.zos"));

    // A project deleted without clearProject is not read any more.
    QVERIFY(QFile::copy(DEBUGGER_DATA_DIR "/stepping.zos", script));
    project.reset();
    QVERIFY(!page.showLocation(main));
}

// One session, two debug starts: the script is edited in between, with a
// comment of non-ASCII letters before the code on its line. The second text
// has the same size and modification time as the first, as a quick edit and
// save within one clock tick may leave them.
void DebuggerPageTest::eachDebugStartShowsTheBuiltText()
{
    const QByteArray first = "var main()\n{\n    /* aaaaaa */ return 7;\n}\n";
    const QByteArray second = "var main()\n{\n    /* \xc3\xa4\xc3\xb6\xc3\xbc */ return 8;\n}\n";
    QCOMPARE(first.size(), second.size());
    TestProject sources({{"m.zos", first}});
    QVERIFY(sources.isValid());
    VyASMDebugger page;
    page.setProject(sources.project());
    const QString script = sources.filePath("m.zos");
    const QDateTime written = QFileInfo(script).lastModified();

    for (const QByteArray &text : {first, second}) {
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(text), qint64(text.size()));
            QVERIFY(file.flush());
            QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
        }
        QCOMPARE(QFileInfo(script).lastModified(), written);
        const QByteArray document = buildAndDisassemble(sources.project());
        QVERIFY(!document.isEmpty());
        QVERIFY(page.loadDisassembly(document));
        // The smallest range on line 3, as the page chooses it.
        int chosen = -1;
        for (int i = 0; i < page.locations().size(); ++i) {
            const DebugLocation &loc = page.locations().at(i);
            if (loc.fromLine == 3 && (chosen < 0 || loc.length() < page.locations().at(chosen).length()))
                chosen = i;
        }
        QVERIFY(chosen >= 0);
        const DebugLocation loc = page.locations().at(chosen);
        QVERIFY(page.showLocation(loc.start));
        QCOMPARE(page.findChild<QTextEdit *>("codeEditor")->toPlainText().toUtf8(), text);
        const QString expected = byteRangeText(text, loc);
        QVERIFY2(expected.contains(text.contains("return 7") ? "7" : "8"), qPrintable(expected));
        QCOMPARE(highlightedText(page), expected);
    }
}

void DebuggerPageTest::byteColumnsToCharacters_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<uint>("byteColumn");
    QTest::addColumn<uint>("characterColumn");
    QTest::newRow("ascii") << QStringLiteral("abc") << 3u << 3u;
    QTest::newRow("first column") << QStringLiteral("\u00e4x") << 1u << 1u;
    QTest::newRow("after two-byte letters") << QStringLiteral("\u00e4\u00f6x") << 5u << 3u;
    QTest::newRow("after a three-byte sign") << QStringLiteral("\u20acx") << 4u << 2u;
    QTest::newRow("after a four-byte sign") << QStringLiteral("\U0001F600x") << 5u << 3u; // two UTF-16 units
    QTest::newRow("tab is one byte") << QStringLiteral("\tx") << 2u << 2u;
    QTest::newRow("past the end") << QStringLiteral("\u00e4") << 5u << 4u;
    QTest::newRow("column 0") << QStringLiteral("abc") << 0u << 0u;
}

void DebuggerPageTest::byteColumnsToCharacters()
{
    QFETCH(QString, line);
    QFETCH(uint, byteColumn);
    QFETCH(uint, characterColumn);
    QCOMPARE(uint(VyASMDebugger::characterColumn(line, byteColumn)), characterColumn);
}

void DebuggerPageTest::denseScriptShowsTheListingWhereItHasNoLocations()
{
    // The locations of all statements of this script do not fit the image's
    // debug table: the compiler keeps those of the whole functions that fit
    // (the first ones and main), the others are debugged in the listing.
    const QByteArray script = readFile(QStringLiteral(ZORV_DENSE_SCRIPT));
    QVERIFY(!script.isEmpty());
    TestProject sources({{"dense.zos", script}});
    QVERIFY(sources.isValid());
    const QString image = sources.filePath("dense.zcs");

    const auto run = [](const QString &program, const QStringList &arguments, QByteArray *output) {
        QProcess process;
        process.start(program, arguments);
        const bool finished = process.waitForFinished(30000);
        if (!finished) {
            process.kill();
            process.waitForFinished(5000);
        }
        *output = process.readAllStandardOutput() + process.readAllStandardError();
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    };
    QByteArray output;
    QVERIFY2(run(QStringLiteral(ZORVC_PROGRAM), {"-g", "-o", image, sources.filePath("dense.zos")}, &output),
             output.constData());
    QVERIFY2(output.contains("and f159 have no source stepping"), output.constData());
    QByteArray document;
    QVERIFY2(run(QStringLiteral(ZDB_PROGRAM), {"-j", "-d", image}, &document), document.constData());

    VyASMDebugger page;
    QSignalSpy debugsyms(&page, &VyASMDebugger::debugsyms);
    page.setProject(sources.project());
    QVERIFY(page.loadDisassembly(document));
    QCOMPARE(debugsyms.count(), 1);
    QVERIFY(debugsyms.at(0).at(0).toBool()); // source stepping is on
    page.setRegisterCount(7);
    auto *stack = page.findChild<QStackedWidget *>("stackedWidget");

    // main keeps its locations: its first instruction shows the source.
    const tvar main = page.functionTableModel()->value(3); // the vectors by name: ack, bss, exti, main
    page.updateRegisters({0, 0, 0, 0, main, 0, 0});
    QCOMPARE(stack->currentIndex(), 1);
    QVERIFY(page.currentLocation());
    QCOMPARE(page.currentLocation()->fromLine, tvar(963)); // main's line: two of comment, 160 functions of 6
    QVERIFY(!highlightedText(page).isEmpty());

    // The last instruction before main is f159's: no location, the listing.
    AsmViewModel *listing = page.listingModel();
    int row = 0;
    while (row + 1 < listing->rowCount() && listing->row(row + 1).eip < main)
        ++row;
    const tvar inDropped = listing->row(row).eip;
    for (const DebugLocation &location : page.locations())
        QVERIFY(!location.contains(inDropped));
    page.updateRegisters({0, 0, 0, 0, inDropped, 0, 0});
    QCOMPARE(stack->currentIndex(), 0);
    QCOMPARE(page.mode(), VyASMDebugger::Step);
}

void DebuggerPageTest::damagedDocuments_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("locations");
    QTest::addColumn<bool>("message");

    QTest::newRow("empty") << QByteArray() << false << 0 << 0 << true;
    QTest::newRow("not JSON") << QByteArray("{\"text\": [") << false << 0 << 0 << true;
    QTest::newRow("array") << QByteArray("[1,2]") << false << 0 << 0 << true;
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4) << false << 0 << 0 << true;
    QTest::newRow("empty object") << QByteArray("{}") << true << 0 << 0 << false;
    QTest::newRow("wrong types") << QByteArray(R"({"table":[1],"text":{"a":1},"extensions":"DS"})")
                                 << true << 0 << 0 << false;
    QTest::newRow("bad elements")
        << QByteArray(R"({"text":[1,"x",null,{"EIP":-5,"opcode":1e99,"opname":7,"args":[1.5,{},null]}],
                         "extensions":[{"type":"DS","data":{"files":[3],"debug_loc":[5,
                         {"start":"0","end":1e12,"idx":-1,"from":7,"to":{"line":-1}}]}}]})")
        << true << 4 << 2 << false;
    QTest::newRow("DS without data")
        << QByteArray(R"({"extensions":[{"type":"DS"}]})") << true << 0 << 0 << false;

    // More instructions than 64 KiB of code can hold: the listing is capped.
    QJsonArray text;
    QJsonObject instruction{{"EIP", 0}, {"opcode", 1}, {"opname", "nop"}, {"args", QJsonArray()}};
    for (int i = 0; i < AsmViewModel::MaxRows + 10; ++i)
        text.append(instruction);
    QTest::newRow("huge listing") << QJsonDocument(QJsonObject{{"text", text}}).toJson(QJsonDocument::Compact)
                                  << true << AsmViewModel::MaxRows << 0 << true;
}

void DebuggerPageTest::damagedDocuments()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, loads);
    QFETCH(int, rows);
    QFETCH(int, locations);
    QFETCH(bool, message);

    VyASMDebugger page;
    page.setProject(m_sources->project());
    QVERIFY(page.loadDisassembly(m_document));
    const int oldRows = page.listingModel()->rowCount();
    QSignalSpy errors(&page, &VyASMDebugger::error);
    QSignalSpy syms(&page, &VyASMDebugger::debugsyms);

    QCOMPARE(page.loadDisassembly(json), loads);
    QCOMPARE(errors.count() > 0, message);
    if (message)
        QVERIFY(!errors.at(0).at(0).toString().isEmpty());
    if (!loads) {
        QCOMPARE(page.listingModel()->rowCount(), oldRows);
        QCOMPARE(syms.count(), 0);
        return;
    }
    QCOMPARE(page.listingModel()->rowCount(), rows);
    QCOMPARE(page.locations().size(), locations);
    QCOMPARE(syms.count(), 1);
    // Whatever was loaded can be shown and stepped over.
    page.setRegisterCount(7);
    for (tvar eip : {tvar(0), tvar(1), tvar(0xFFFFFFFFu)})
        page.updateRegisters({0, 0, 0, 0, eip, 0, 0});
    for (int row = 0; row < qMin(rows, 8); ++row)
        for (int column = 0; column < 3; ++column)
            page.listingModel()->index(row, column).data();
}

void DebuggerPageTest::steppingModesEndAtANewSourceRange()
{
    // Two files; in a.zos line 2 is a statement [16,40) holding the
    // sub-expression [20,28); [40,48) is line 3, [48,56) line 1 (before it);
    // b.zos [64,72) is a statement of another file; 100 lies in no range.
    const QByteArray json = R"({"text":[],"extensions":[{"type":"DS","data":{
        "files":["a.zos","b.zos"],"debug_loc":[
        {"start":16,"end":40,"idx":0,"from":{"line":2,"column":1},"to":{"line":2,"column":12}},
        {"start":20,"end":28,"idx":0,"from":{"line":2,"column":5},"to":{"line":2,"column":8}},
        {"start":40,"end":48,"idx":0,"from":{"line":3,"column":1},"to":{"line":3,"column":6}},
        {"start":48,"end":56,"idx":0,"from":{"line":1,"column":1},"to":{"line":1,"column":4}},
        {"start":64,"end":72,"idx":1,"from":{"line":2,"column":1},"to":{"line":2,"column":12}}]}}]})";
    const QMap<QString, QByteArray> files = {{"a.zos", "one\ntwo = (3 + 4);\nthree\n"},
                                             {"b.zos", "first\nsecond line\n"}};

    struct Case
    {
        const char *name;
        VyASMDebugger::Mode mode;
        QVector<tvar> trace;   // program counters of the stops, in order
        int stopsAt;           // index of the stop that ends stepping, -1 = none
        const char *highlight; // the highlight at the last stop
    };
    const Case cases[] = {
        {"run to main: first range", VyASMDebugger::RunToMain, {4, 8, 100, 16, 20}, 3, "two = (3 + "},
        {"next: sub-expression and no range go on", VyASMDebugger::Next, {16, 20, 100, 24, 36, 40}, 5,
         "three"},
        {"next: a range before the statement stops", VyASMDebugger::Next, {16, 48}, 1, "one"},
        {"next: another file stops", VyASMDebugger::Next, {16, 20, 64}, 2, "second line"},
        {"step stays step", VyASMDebugger::Step, {16, 20, 24}, -1, "= ("},
        {"run stays run", VyASMDebugger::Run, {16, 40}, -1, "three"},
    };
    TestProject sources(files);
    QVERIFY(sources.isValid());
    for (const Case &c : cases) {
        VyASMDebugger page;
        page.setProject(sources.project());
        QVERIFY(page.loadDisassembly(json));
        page.setRegisterCount(7);
        // Stepping starts from a stop (the one before the first of the trace).
        page.setMode(VyASMDebugger::Step);
        page.updateRegisters({0, 0, 0, 0, c.trace.first() == 16 ? tvar(16) : tvar(0), 0, 0});
        page.setMode(c.mode);
        QSignalSpy modes(&page, &VyASMDebugger::modeChanged);
        int stoppedAt = -1;
        for (int i = c.mode == VyASMDebugger::RunToMain ? 0 : 1; i < c.trace.size(); ++i) {
            page.updateRegisters({0, 0, 0, 0, c.trace.at(i), 0, 0});
            if (stoppedAt < 0 && page.mode() != c.mode) {
                stoppedAt = i;
                break;
            }
        }
        QVERIFY2(stoppedAt == c.stopsAt, c.name);
        if (c.stopsAt >= 0) {
            QCOMPARE(page.mode(), VyASMDebugger::Step);
            QCOMPARE(modes.count(), 1);
        } else {
            QCOMPARE(page.mode(), c.mode);
        }
        QVERIFY2(highlightedText(page) == QString::fromLatin1(c.highlight),
                 qPrintable(QStringLiteral("%1: %2").arg(c.name, highlightedText(page))));
    }
}

void DebuggerPageTest::steppingARealProgram()
{
    // The real image in velmora-zdb's debug server over loopback, stepped the
    // way the debug control steps a device.
    ZdbDebugServer server;
    QVERIFY2(server.start(QStringLiteral(ZDB_PROGRAM), QStringLiteral(DEBUGGER_FIXTURE_IMAGE)),
             qPrintable(server.errorText()));

    VyASMDebugger page;
    page.setProject(m_sources->project());
    QVERIFY(page.loadDisassembly(m_document));
    page.setRegisterCount(7);
    page.setMode(VyASMDebugger::RunToMain);

    // Registers, then one more single step while the page keeps stepping;
    // the number of steps taken, or -1 when the server failed.
    const auto runToStop = [&]() -> int {
        for (int steps = 0; steps < 500; ++steps) {
            const QVector<tvar> regs = server.registers();
            if (regs.size() != 7)
                return -1;
            page.updateRegisters(regs);
            if (page.mode() != VyASMDebugger::RunToMain && page.mode() != VyASMDebugger::Next)
                return steps;
            if (!server.step())
                return -1;
        }
        return -1;
    };

    QCOMPARE(runToStop(), 0); // main's first instruction already lies in a range
    QCOMPARE(page.mode(), VyASMDebugger::Step);
    QCOMPARE(highlightedText(page), QStringLiteral("result = sumOfSquares(3)"));

    // Next, range by range, into the called function, through its loop, into
    // square() and back to its caller:
    // every stop is a range that does not overlap the one before.
    const QStringList expected = {"total = 0", "i = 0", "(i", "n", "total", "square(i + 1)",
                                  "x", "x", "square(i + 1)"};
    DebugLocation previous = *page.currentLocation();
    QStringList stops;
    for (int i = 0; i < expected.size(); ++i) {
        page.setMode(VyASMDebugger::Next);
        QVERIFY(server.step());
        QVERIFY2(runToStop() >= 0, qPrintable(server.errorText()));
        QCOMPARE(page.mode(), VyASMDebugger::Step);
        QVERIFY(page.currentLocation());
        QVERIFY(!page.currentLocation()->overlaps(previous));
        previous = *page.currentLocation();
        stops.append(highlightedText(page));
    }
    QCOMPARE(stops, expected);

    // Step runs one instruction and stays in Step.
    QVERIFY(server.step());
    page.updateRegisters(server.registers());
    QCOMPARE(page.mode(), VyASMDebugger::Step);
    server.stop();
}

void DebuggerPageTest::boundedStepping_data()
{
    QTest::addColumn<bool>("withSources");
    QTest::addColumn<bool>("withLocations");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("stopsAfter");
    QTest::newRow("run to main, no project") << false << true << int(VyASMDebugger::RunToMain) << 1;
    QTest::newRow("next, no project") << false << true << int(VyASMDebugger::Next) << 1;
    QTest::newRow("run to main, no locations") << true << false << int(VyASMDebugger::RunToMain) << 1;
    QTest::newRow("next, outside every range") << true << true << int(VyASMDebugger::Next) << 50;
}

void DebuggerPageTest::boundedStepping()
{
    QFETCH(bool, withSources);
    QFETCH(bool, withLocations);
    QFETCH(int, mode);
    QFETCH(int, stopsAfter);

    VyASMDebugger page;
    if (withSources)
        page.setProject(m_sources->project());
    QJsonObject root = QJsonDocument::fromJson(m_document).object();
    if (!withLocations)
        root.remove("extensions");
    QVERIFY(page.loadDisassembly(QJsonDocument(root).toJson()));
    page.setRegisterCount(7);
    page.setStepLimit(50);
    page.setMode(VyASMDebugger::Mode(mode));
    QSignalSpy errors(&page, &VyASMDebugger::error);

    // An endless loop outside every range: the same address again and again.
    int stops = 0;
    while (stops < 1000 && page.mode() == VyASMDebugger::Mode(mode)) {
        page.updateRegisters({0, 0, 0, 0, 0x8000, 0, 0});
        ++stops;
    }
    QCOMPARE(stops, stopsAfter);
    QCOMPARE(page.mode(), VyASMDebugger::Step);
    QCOMPARE(errors.count(), 1);
    QVERIFY(!errors.at(0).at(0).toString().isEmpty());

    // A new command starts a new count.
    page.setMode(VyASMDebugger::Mode(mode));
    page.updateRegisters({0, 0, 0, 0, 0x8000, 0, 0});
    QCOMPARE(page.mode(), stopsAfter == 1 ? VyASMDebugger::Step : VyASMDebugger::Mode(mode));
}

void DebuggerPageTest::themeSetting_data()
{
    QTest::addColumn<QVariant>("theme");
    QTest::addColumn<bool>("dark");
    QTest::newRow("unset follows the look") << QVariant() << isDarkMode();
    QTest::newRow("0 follows the look") << QVariant(0) << isDarkMode();
    QTest::newRow("1 light") << QVariant(1) << false;
    QTest::newRow("2 dark") << QVariant(2) << true;
    QTest::newRow("7 follows the look") << QVariant(7) << isDarkMode();
}

void DebuggerPageTest::themeSetting()
{
    QFETCH(QVariant, theme);
    QFETCH(bool, dark);
    QSettings settings;
    if (theme.isValid())
        settings.setValue("Editor/Theme", theme);
    else
        settings.remove("Editor/Theme");
    VyASMDebugger page;
    QCOMPARE(page.sourceStyleIsDark(), dark);
    settings.setValue("Editor/Theme", dark ? 1 : 2);
    page.applyTheme();
    QCOMPARE(page.sourceStyleIsDark(), !dark);
    QCOMPARE(VyASMDebugger::darkSourceStyleFor(0, true), true);
    QCOMPARE(VyASMDebugger::darkSourceStyleFor(0, false), false);
}

QTEST_MAIN(DebuggerPageTest)
#include "tst_debuggerpage.moc"
