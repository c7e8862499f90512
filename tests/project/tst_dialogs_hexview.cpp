// The hex view: the C array of a built image, compiled by a C compiler and
// printed back byte for byte, and the layout of the array's lines.
#include "ZorvProject.h"
#include "ZorvProjectBuild.h"
#include "ZorvProjectHexview.h"
#include "ZorvProjectResources.h"

#include "Bsp.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// A short write counts as failure, not only a file that cannot be opened. The file is closed when
// the function returns, so the content can be read by others from then on.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file that cannot be opened reads as empty, so callers have to check the content they get.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a program to its end (bounded) and returns its standard output.
QByteArray run(const QString &program, const QStringList &arguments, bool *ok)
{
    QProcess process;
    process.start(program, arguments);
    // A program that reads its standard input sees the end of it at once and does not wait for the
    // full time limit.
    process.closeWriteChannel();
    // Also false when the program could not be started. After a timeout the process is killed and
    // given 5 seconds to end before the QProcess is destroyed.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        *ok = false;
        return QByteArray();
    }
    *ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!*ok)
        qWarning("%s", process.readAllStandardError().constData());
    // Output is returned even after a non-zero exit code; callers must look at ok before they use
    // it.
    return process.readAllStandardOutput();
}

} // namespace

// The text made by the static cArray() is checked on its own, against a real build and against
// fixed strings; the dialog tests then check that setBinary() shows that text and that a line fits
// the window.
class HexviewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { zorvProjectInitResources(); }
    void builtImageAsCArray();
    void lineLayout();
    void dialogShowsTheText();
    void wholeLineShowsAtTheInitialSize();
};

void HexviewTest::builtImageAsCArray()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("main.zos"), "var table = [1, 2, 3];\nvar main() { return table[2]; }\n"));
    std::unique_ptr<ZorvProject> project(
        ZorvProject::create(dir.filePath("main.zos"), {}, "hex demo", "", "sys://Emulator.zbsp"));
    QVERIFY(project->save(dir.filePath("main.zcpro")));
    zorv::Bsp package;
    std::string error;
    // The package is loaded from the path the project itself names, resolved by the project, so
    // the build uses the board the project was created for.
    QVERIFY2(package.load(project->absolutePath(project->bsp()).toUtf8().constData(), &error), error.c_str());
    QVERIFY(ZorvProjectBuild::run(project.get(), &package, {}, [] { return true; }).ok);
    // The bytes compared are those uploadImage() makes from the output file, not the file as it
    // lies on disk.
    const QByteArray image = ZorvProjectBuild::uploadImage(readFile(project->absolutePath(project->output())));
    QVERIFY(image.size() > 16);

    const QString text = ZorvProjectHexview::cArray(image, project->name());
    QVERIFY(text.startsWith(QString("static const unsigned char hex_demo[%1] = {\n").arg(image.size())));
    QVERIFY(text.endsWith("\n};\n"));

    // Read back: every "0x.." in order is the image.
    QByteArray parsed;
    // The declaration line gives the size in decimal and has no "0x", so the matches are the
    // array's bytes and nothing else.
    QRegularExpressionMatchIterator it = QRegularExpression("0x([0-9a-f]{2})").globalMatch(text);
    while (it.hasNext())
        parsed.append(char(it.next().captured(1).toInt(nullptr, 16)));
    QCOMPARE(parsed, image);

    // And as a C compiler reads it, where one is installed.
    const QString cc = QStandardPaths::findExecutable("cc");
    // Without a compiler the test still passes on the comparison above.
    if (cc.isEmpty())
        return;
    // The name is written out as hex_demo, so this program compiles only if the blank in "hex
    // demo" became an underscore. It prints two lower-case digits for each byte without
    // separators, the same form as toHex().
    const QString source = text + "#include <stdio.h>\nint main(void) {\n"
                                  "    for (unsigned i = 0; i < sizeof hex_demo; ++i) printf(\"%02x\", hex_demo[i]);\n"
                                  "    return 0;\n}\n";
    QVERIFY(writeFile(dir.filePath("image.c"), source.toUtf8()));
    bool ok = false;
    // With -Werror a mere warning about the generated array fails the test.
    run(cc, {"-Wall", "-Werror", "-o", dir.filePath("image"), dir.filePath("image.c")}, &ok);
    QVERIFY(ok);
    const QByteArray printed = run(dir.filePath("image"), {}, &ok);
    QVERIFY(ok);
    QCOMPARE(printed, image.toHex());
}

void HexviewTest::lineLayout()
{
    // One byte more than a line holds. The last value is 16 * 15 = 240, so 0xf0 stands alone on
    // the second line.
    QByteArray seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen.append(char(i * 15));
    // Exactly two full lines, to show that no empty third line follows.
    QByteArray thirtyTwo(32, '\xab');
    const QString sixteen = QStringList(QVector<QString>(16, "0xab").toList()).join(", ");
    // Every byte but the last is followed by a comma and a blank, so a full line with more to come
    // ends in ", " before the break. Empty data leaves no blank line between the braces. In the
    // name each blank becomes one underscore, two blanks giving two, and "-" and "!" stay as they
    // are; an empty name becomes "binary".
    const struct {
        const char *what;
        QByteArray data;
        QString name;
        QString text;
    } cases[] = {
        {"three bytes", QByteArray("\x01\x02\xff", 3), "my prog",
         "static const unsigned char my_prog[3] = {\n0x01, 0x02, 0xff\n};\n"},
        {"empty", QByteArray(), "x", "static const unsigned char x[0] = {\n};\n"},
        {"no name", QByteArray(1, '\0'), "", "static const unsigned char binary[1] = {\n0x00\n};\n"},
        {"two blanks", QByteArray(1, '\x10'), "a  b-c!", "static const unsigned char a__b-c![1] = {\n0x10\n};\n"},
        {"seventeen", seventeen, "s",
         "static const unsigned char s[17] = {\n0x00, 0x0f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78, 0x87, 0x96, "
         "0xa5, 0xb4, 0xc3, 0xd2, 0xe1, \n0xf0\n};\n"},
        {"thirty-two", thirtyTwo, "t",
         "static const unsigned char t[32] = {\n" + sixteen + ", \n" + sixteen + "\n};\n"},
    };
    for (const auto &c : cases)
        QVERIFY2(ZorvProjectHexview::cArray(c.data, c.name) == c.text, c.what);
}

// At its initial size the dialog shows a whole line of 16 bytes, beside the
// vertical scroll bar of a long image, without scrolling sideways.
void HexviewTest::wholeLineShowsAtTheInitialSize()
{
    ZorvProjectHexview view;
    // 4096 bytes make 256 lines, enough to need the vertical scroll bar, which takes width away
    // from the text.
    view.setBinary(QByteArray(4096, '\xab'), "big");
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *text = view.findChild<QPlainTextEdit *>("plainTextEdit");
    // The scroll bar may appear some time after the window is exposed, so this polls; the pending
    // events are then handled before the widths are read.
    QTRY_VERIFY_WITH_TIMEOUT(text->verticalScrollBar()->isVisible(), 5000);
    QCoreApplication::processEvents();
    QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
    // Measures 16 times "0xab, ", 96 characters, including the trailing comma and blank that full
    // lines carry.
    const int line = QFontMetrics(text->font()).horizontalAdvance(QStringLiteral("0xab, ").repeated(16));
    QVERIFY2(text->viewport()->width() >= line, qPrintable(QString::number(text->viewport()->width())));
}

void HexviewTest::dialogShowsTheText()
{
    ZorvProjectHexview view;
    QCOMPARE(view.windowTitle(), QString("Zorv HexView"));
    QVERIFY(view.findChild<QRadioButton *>("modeCArrayRadio")->isChecked());
    auto *text = view.findChild<QPlainTextEdit *>("plainTextEdit");
    QVERIFY(!text->isReadOnly());
    view.setBinary(QByteArray("\x01\x02", 2), "first");
    QCOMPARE(text->toPlainText(), ZorvProjectHexview::cArray(QByteArray("\x01\x02", 2), "first"));
    // A second call must replace the first text, not append to it.
    view.setBinary(QByteArray("\x03", 1), "second");
    QCOMPARE(text->toPlainText(), QString("static const unsigned char second[1] = {\n0x03\n};\n"));
    view.show();
    view.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Close)->click();
    QVERIFY(!view.isVisible());
}

QTEST_MAIN(HexviewTest)
#include "tst_dialogs_hexview.moc"
