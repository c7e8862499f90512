// Completion lists: the fixed words, a real board support package's defines,
// peripherals and registers, dotted lookups and reloading.
#include "ZorvProjectResources.h"
#include "Bsp.h"
#include "QZorvCompleter.h"
#include "QZorvExtendedCompleter.h"
#include "QZorvExtendedCompletionModel.h"
#include "ZorvMacroTable.h"

#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>

#include <sstream>

namespace {

// Reads column 0 under the invalid root index, so children such as registers are not visited. The
// rows come back in model order, which lets a comparison with completionWords() check the order as
// well as the content.
QStringList topLevel(const QAbstractItemModel *model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString();
    return rows;
}

// Collects the children of every top-level row whose text equals name, without stopping at the
// first hit. An unknown name and an entry without children both give an empty list, so a caller
// that needs the difference must check topLevel() or the package's names too.
QStringList childNames(const QAbstractItemModel *model, const QString &name)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex parent = model->index(row, 0);
        if (parent.data().toString() != name)
            continue;
        for (int child = 0; child < model->rowCount(parent); ++child)
            rows << model->index(child, 0, parent).data().toString();
    }
    return rows;
}

// Keeps order and duplicates, so the converted list can be compared directly with the rows of a
// model.
QStringList toQt(const std::vector<std::string> &names)
{
    QStringList list;
    for (const std::string &name : names)
        list << QString::fromStdString(name);
    return list;
}

// Every completion the completer offers for prefix, as full paths.
QStringList completions(QCompleter *completer, const QString &prefix)
{
    // The prefix has to be set first: it decides which matches setCurrentRow() can step through.
    completer->setCompletionPrefix(prefix);
    QStringList found;
    // setCurrentRow() returns false once i is past the last match, and that ends the loop. With no
    // match at all this happens at 0 and the list stays empty.
    for (int i = 0; completer->setCurrentRow(i); ++i)
        found << completer->currentCompletion();
    return found;
}

} // namespace

// The slots share only the two loaded packages. Completers and models are local to a slot, so no
// completion state passes from one test to the next.
class EditorCompleterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fixedWords();
    void offersEveryPredefinedMacro();
    void withoutPackageOnlyFixedWords();
    void packageEntriesFollowFixedWords();
    void lookups_data();
    void lookups();
    void pathsJoinWithDots();
    void clashingNamesOfferedTwice();
    void reloadReplacesPackageEntries();
    void treeModelMatchesCompleterModel();
    void flatCompleterHoldsLanguageWords();

private:
    // Completers and models receive the address of these packages. As members they outlive the
    // local objects in the slots.
    zorv::Bsp m_emulator;
    zorv::Bsp m_small;
};

// Qt Test runs this slot first and skips the others if it fails, so they can rely on both packages
// being loaded.
void EditorCompleterTest::initTestCase()
{
    zorvProjectInitResources(); // the language definition the program ships
    std::string error;
    QVERIFY2(m_emulator.load(ZORV_RESOURCES_DIR "/Emulator.zbsp", &error), error.c_str());
    QVERIFY2(m_small.load(ZORV_EDITOR_TEST_DATA "/small.zbsp", &error), error.c_str());
}

void EditorCompleterTest::fixedWords()
{
    const QStringList &words = completionWords();
    // The positions checked below depend on this list's order. Inserting a word near the front
    // shifts indexes 15 and 22 as well as the size.
    QCOMPARE(words.size(), 42);
    QCOMPARE(words.mid(0, 3), QStringList({"var", "break", "case"}));
    QCOMPARE(words.at(15), QStringLiteral("_exti"));
    QCOMPARE(words.at(22), QStringLiteral("nop"));
    QVERIFY(!words.contains("memcmp"));
    QVERIFY(words.contains("__ZORV_VERSION"));
    QVERIFY(!words.contains("__ZORV_VERSION__"));
    // A set drops duplicates, so equal sizes mean that no fixed word is listed twice.
    QCOMPARE(QSet<QString>(words.begin(), words.end()).size(), words.size());
}

void EditorCompleterTest::offersEveryPredefinedMacro()
{
    zorv::MacroTable table;
    std::ostringstream notes;
    zorv::addPredefinedMacros(table, notes);
    // Without a lower bound, an empty table would let the loop below pass without checking
    // anything.
    QVERIFY(table.size() >= 5);
    for (const auto &macro : table)
        QVERIFY2(completionWords().contains(QString::fromStdString(macro.first)), macro.first.c_str());
    QVERIFY(completionWords().contains("__ABI__")); // entered with every package
}

void EditorCompleterTest::withoutPackageOnlyFixedWords()
{
    QZorvExtendedCompleter completer;
    QCOMPARE(completer.caseSensitivity(), Qt::CaseSensitive);
    QVERIFY(completer.wrapAround());
    QCOMPARE(completer.property("separator").toString(), QStringLiteral("."));
    // A null package is valid input: the completer still installs a model, filled with the fixed
    // words alone.
    QStandardItemModel *model = completer.setBsp(nullptr);
    QCOMPARE(completer.model(), model);
    // The completer is the model's QObject parent and so deletes it. Callers must not delete the
    // returned pointer.
    QCOMPARE(model->parent(), &completer);
    QCOMPARE(topLevel(model), completionWords());
}

void EditorCompleterTest::packageEntriesFollowFixedWords()
{
    QZorvExtendedCompleter completer;
    QStandardItemModel *model = completer.setBsp(&m_emulator);
    const QStringList defines = toQt(m_emulator.defineNames());
    const QStringList peripherals = toQt(m_emulator.peripheralNames());
    // Comparing whole lists fixes the order of the three groups: fixed words, then defines, then
    // peripherals, each in the order the package reports.
    QCOMPARE(topLevel(model), completionWords() + defines + peripherals);
    QVERIFY(defines.contains("GPIO_MODE_OUTPUT"));
    QVERIFY(peripherals.contains("PA0"));
    QVERIFY(peripherals.contains("PI15"));
    QCOMPARE(childNames(model, "PA0"), toQt(m_emulator.registerNames("PA0")));
    QCOMPARE(childNames(model, "PA0").size(), 5);
    // childNames() is also empty for a missing name, so this says something only because the
    // define was found above.
    QVERIFY(childNames(model, "GPIO_MODE_OUTPUT").isEmpty());
}

void EditorCompleterTest::lookups_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected"); // sorted
    QTest::newRow("registers after dot")
        << "PA0." << QStringList({"PA0.DELAY", "PA0.MODE", "PA0.PWM", "PA0.TOGGLE", "PA0.VALUE"});
    QTest::newRow("register prefix") << "PA0.VA" << QStringList({"PA0.VALUE"});
    QTest::newRow("register prefix case") << "PA0.va" << QStringList();
    QTest::newRow("peripheral case") << "pa" << QStringList();
    // A prefix also matches itself: "PA1" gives PA1 and PA10 to PA15, but not PA0 or PA2.
    QTest::newRow("peripherals") << "PA1" << QStringList({"PA1", "PA10", "PA11", "PA12", "PA13", "PA14", "PA15"});
    QTest::newRow("unknown peripheral") << "PZ." << QStringList();
    QTest::newRow("words") << "mem" << QStringList({"memcpy", "memset"});
    QTest::newRow("underscore") << "_ex" << QStringList({"_exti"});
    // 'V' sorts before '_' in character order, so the VERSION name comes first in the sorted list.
    QTest::newRow("macros") << "__ZORV" << QStringList({"__ZORV_VERSION", "__ZORV__"});
    QTest::newRow("defines") << "GPIO_PULL" << QStringList({"GPIO_PULL_DOWN", "GPIO_PULL_NO", "GPIO_PULL_UP"});
    // The trailing dot asks for children, and a define has none, so the define itself is not
    // offered either.
    QTest::newRow("define has no children") << "GPIO_PULL_UP." << QStringList();
    QTest::newRow("time") << "TIME.S" << QStringList({"TIME.SECOND", "TIME.STRING"});
}

void EditorCompleterTest::lookups()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, expected);
    QZorvExtendedCompleter completer;
    completer.setBsp(&m_emulator);
    QStringList found = completions(&completer, prefix);
    // The completer reports matches in model order while the expected lists are sorted, so the
    // order is evened out before comparing.
    found.sort();
    QCOMPARE(found, expected);
}

void EditorCompleterTest::pathsJoinWithDots()
{
    QZorvExtendedCompleter completer;
    QStandardItemModel *model = completer.setBsp(&m_emulator);
    QCOMPARE(completer.splitPath("PA0.VAL"), QStringList({"PA0", "VAL"}));
    // The empty last part is what makes "PA0." list all registers: an empty prefix matches each
    // child of PA0.
    QCOMPARE(completer.splitPath("PA0."), QStringList({"PA0", ""}));
    QCOMPARE(completer.splitPath(""), QStringList({""}));
    // By default findItems() looks for exact text among top-level items only, so a register of the
    // same name would not be counted.
    const QList<QStandardItem *> found = model->findItems("TIME");
    QCOMPARE(found.size(), 1);
    QCOMPARE(completer.pathFromIndex(found.first()->child(0)->index()),
             "TIME." + found.first()->child(0)->text());
    QCOMPARE(completer.pathFromIndex(model->index(0, 0)), QStringLiteral("var"));
}

void EditorCompleterTest::clashingNamesOfferedTwice()
{
    QZorvExtendedCompleter completer;
    completer.setBsp(&m_small);
    // The small package defines names that are also fixed words. Both entries stay in the model,
    // so a lookup returns the name twice.
    QCOMPARE(completions(&completer, "halt"), QStringList({"halt", "halt"}));
    QCOMPARE(completions(&completer, "delay"), QStringList({"delay", "delay"}));
    // A dotted lookup walks into the first entry of that name: the fixed word,
    // which has no children.
    QCOMPARE(completions(&completer, "delay."), QStringList());
    QCOMPARE(completions(&completer, "LED.O").size(), 2);
}

void EditorCompleterTest::reloadReplacesPackageEntries()
{
    QZorvExtendedCompleter completer;
    // QPointer turns null when its object is deleted, so the old model's end can be checked
    // without touching freed memory.
    QPointer<QStandardItemModel> first = completer.setBsp(&m_emulator);
    QStandardItemModel *second = completer.setBsp(&m_small);
    // No event loop runs between the two calls, so the old model must be deleted during setBsp()
    // and not by a deferred delete.
    QVERIFY(first.isNull()); // the previous model is released
    QCOMPARE(topLevel(second).mid(0, completionWords().size()), completionWords());
    QVERIFY(!topLevel(second).contains("PA0"));
    QVERIFY(completions(&completer, "PA0.").isEmpty());
    QCOMPARE(completions(&completer, "LED.").size(), 2);
    QCOMPARE(topLevel(completer.setBsp(nullptr)), completionWords());
}

void EditorCompleterTest::treeModelMatchesCompleterModel()
{
    QZorvExtendedCompletionModel model;
    // The tester listens to the model's signals and checks its consistency on changes, so the
    // later setBsp() calls are covered as well.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(topLevel(&model), completionWords());
    model.setBsp(&m_emulator);
    QZorvExtendedCompleter completer;
    const QStandardItemModel *reference = completer.setBsp(&m_emulator);
    QCOMPARE(topLevel(&model), topLevel(reference));
    QCOMPARE(childNames(&model, "PB3"), childNames(reference, "PB3"));
    // The position in topLevel() equals the row number, so it can be passed straight to index().
    const QModelIndex pb3 = model.index(topLevel(&model).indexOf("PB3"), 0);
    const QModelIndex reg = model.index(1, 0, pb3);
    QCOMPARE(model.parent(reg), pb3);
    QCOMPARE(model.parent(pb3), QModelIndex());
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    QVERIFY(model.flags(reg) & Qt::ItemIsEnabled);
    QCOMPARE(model.rowCount(model.index(0, 0).sibling(0, 0)), 0);

    model.setBsp(&m_small);
    // This setBsp() call releases the model that reference points to, so reference must not be
    // used from here on.
    QCOMPARE(topLevel(&model), topLevel(completer.setBsp(&m_small)));
    model.setBsp(nullptr);
    QCOMPARE(topLevel(&model), completionWords());

    // Used through a completer, the tree gives the same dotted lookups.
    QZorvExtendedCompleter treeCompleter(&model);
    // The package arrives after the completer was built on the model, so the completer has to
    // follow the model's change.
    model.setBsp(&m_emulator);
    QStringList found = completions(&treeCompleter, "PA0.");
    found.sort();
    QCOMPARE(found.size(), 5);
    QCOMPARE(found.first(), QStringLiteral("PA0.DELAY"));
}

void EditorCompleterTest::flatCompleterHoldsLanguageWords()
{
    QZorvCompleter completer;
    auto *model = qobject_cast<QStringListModel *>(completer.model());
    QVERIFY(model);
    const QStringList words = model->stringList();
    // The three terms are the group sizes that the highlighter's rule test also adds up. A word
    // added to the language definition changes both tests.
    QCOMPARE(words.size(), 18 + 14 + 1);
    QCOMPARE(words.first(), QStringLiteral("_exti"));
    QCOMPARE(words.last(), QStringLiteral("var"));
    // The flat list gives three matches here, while the dotted completer offers only memcpy and
    // memset for the same prefix.
    QCOMPARE(completions(&completer, "mem").size(), 3);
}

QTEST_MAIN(EditorCompleterTest)
#include "tst_editor_completer.moc"
