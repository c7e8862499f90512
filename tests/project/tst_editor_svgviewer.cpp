// The schematic window: loading drawings, titles, bad files and rescaling.
#include "Gallery.h"
#include "SvgViewer.h"

#include <QLayout>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the path, or an empty string if the file cannot be opened or was written short. The
// QFile closes on return, so the content is on disk before a viewer loads it.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// Solid red up to the edges, so a single pixel tells whether this drawing is painted there.
const QByteArray redSquare =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
    "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"#ff0000\"/></svg>";
// Its 200 by 100 size differs from the red square's, so the renderer's default size tells which of
// the two is loaded.
const QByteArray schematic =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">"
    "<rect x=\"0\" y=\"0\" width=\"200\" height=\"100\" fill=\"#ffffff\"/>"
    "<rect x=\"70\" y=\"20\" width=\"60\" height=\"60\" fill=\"none\" stroke=\"#000\" stroke-width=\"2\"/>"
    "<text x=\"100\" y=\"55\" font-size=\"12\" text-anchor=\"middle\">MCU</text>"
    "<line x1=\"10\" y1=\"50\" x2=\"70\" y2=\"50\" stroke=\"#0000ff\" stroke-width=\"3\"/>"
    "<circle cx=\"10\" cy=\"50\" r=\"5\" fill=\"#00aa00\"/>"
    "<line x1=\"130\" y1=\"50\" x2=\"190\" y2=\"50\" stroke=\"#0000ff\" stroke-width=\"3\"/></svg>";

} // namespace

class EditorSvgViewerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void form();
    void loadReplacesDrawingAndTitle();
    void badFilesLeaveDrawingEmpty_data();
    void badFilesLeaveDrawingEmpty();
    void drawingFollowsWindowSize();
    void closingOnlyHides();
    void screenshots();

private:
    // Shared by the tests, which write some of the same names again. The folder and its files are
    // removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

void EditorSvgViewerTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void EditorSvgViewerTest::form()
{
    QWidget owner;
    // The window flag keeps the viewer a top-level window although it has a parent; without it, a
    // widget with a parent is embedded in it.
    SvgViewer viewer(&owner, Qt::Window);
    QCOMPARE(viewer.objectName(), QStringLiteral("SvgViewer"));
    QCOMPARE(viewer.windowTitle(), QStringLiteral("SVG Viewer"));
    QCOMPARE(viewer.size(), QSize(470, 356));
    QVERIFY(viewer.isWindow());
    QVERIFY(!viewer.isVisible());
    QVERIFY(viewer.findChild<QSvgWidget *>("widget"));
}

void EditorSvgViewerTest::loadReplacesDrawingAndTitle()
{
    const QString first = writeFile(m_dir, "red.svg", redSquare);
    const QString second = writeFile(m_dir, "schematic.svg", schematic);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    SvgViewer viewer;
    viewer.load(first);
    QVERIFY(!viewer.isVisible()); // the caller shows it
    QCOMPARE(viewer.windowTitle(), QStringLiteral("red.svg"));
    QVERIFY(viewer.svgWidget()->renderer()->isValid());
    // The default size comes from the loaded document, so the change to 200 by 100 below proves
    // the drawing was replaced and not just the title.
    QCOMPARE(viewer.svgWidget()->renderer()->defaultSize(), QSize(100, 100));
    viewer.load(second);
    QCOMPARE(viewer.windowTitle(), QStringLiteral("schematic.svg"));
    QCOMPARE(viewer.svgWidget()->renderer()->defaultSize(), QSize(200, 100));
}

void EditorSvgViewerTest::badFilesLeaveDrawingEmpty_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // null: the file is not written
    QTest::newRow("missing") << "missing.svg" << QByteArray();
    QTest::newRow("not svg") << "notes.svg" << QByteArray("just some text, no drawing");
    // The first 60 bytes end inside the opening svg tag, so the XML is not well formed.
    QTest::newRow("truncated") << "cut.svg" << redSquare.left(60);
    // The length is passed because the data begins with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("binary") << "noise.svg" << QByteArray("\x00\xff\x10<svg", 7);
}

void EditorSvgViewerTest::badFilesLeaveDrawingEmpty()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString path = content.isNull() ? m_dir.filePath(name) : writeFile(m_dir, name, content);
    SvgViewer viewer;
    // A good drawing is loaded first, so the test shows that a bad file clears the previous one
    // and does not merely fail to load.
    viewer.load(writeFile(m_dir, "red.svg", redSquare));
    QVERIFY(viewer.svgWidget()->renderer()->isValid());
    viewer.load(path);
    // The title takes the new file's name even when its content cannot be used.
    QCOMPARE(viewer.windowTitle(), name);
    QVERIFY(!viewer.svgWidget()->renderer()->isValid());
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    const QImage image = viewer.svgWidget()->grab().toImage();
    // The red square would cover the middle of the widget, so another colour there means the old
    // drawing is no longer painted.
    QVERIFY(image.pixelColor(image.width() / 2, image.height() / 2) != QColor(Qt::red));
}

void EditorSvgViewerTest::drawingFollowsWindowSize()
{
    SvgViewer viewer;
    viewer.load(writeFile(m_dir, "red.svg", redSquare));
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    // The square is shown in a very wide and a tall window. If its proportions were kept, 800 by
    // 200 would leave the sides bare and the corner checks would fail.
    for (const QSize size : {QSize(470, 356), QSize(800, 200), QSize(150, 400)}) {
        viewer.resize(size);
        // Lets pending resize and layout events run before the widget is grabbed and measured.
        QCoreApplication::processEvents();
        const QImage image = viewer.svgWidget()->grab().toImage();
        QCOMPARE(viewer.svgWidget()->size(), viewer.contentsRect().marginsRemoved(
                                                 viewer.layout()->contentsMargins()).size());
        // Stretched over the whole widget: every corner is red.
        for (const QPoint corner : {QPoint(1, 1), QPoint(image.width() - 2, 1),
                                    QPoint(1, image.height() - 2),
                                    QPoint(image.width() - 2, image.height() - 2)})
            QCOMPARE(image.pixelColor(corner), QColor(Qt::red));
    }
}

void EditorSvgViewerTest::closingOnlyHides()
{
    QWidget owner;
    // QPointer becomes null when its object is destroyed, so it can be checked after close(),
    // where a plain pointer might dangle. The owner deletes the viewer at the end of the test.
    QPointer<SvgViewer> viewer = new SvgViewer(&owner, Qt::Window);
    viewer->load(writeFile(m_dir, "red.svg", redSquare));
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.data()));
    viewer->close();
    QCoreApplication::processEvents();
    QVERIFY(viewer);
    QVERIFY(!viewer->isVisible());
    // A closed viewer must still take a new drawing and show again.
    viewer->load(writeFile(m_dir, "schematic.svg", schematic));
    viewer->show();
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("schematic.svg"));
}

void EditorSvgViewerTest::screenshots()
{
    const QString path = writeFile(m_dir, "schematic.svg", schematic);
    for (const char *look : {"light", "dark"}) {
        Gallery gallery(look);
        SvgViewer viewer;
        // Only the window background is darkened; the drawing brings its own white background and
        // colours.
        if (QByteArray(look) == "dark") {
            QPalette palette = viewer.palette();
            palette.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
            viewer.setPalette(palette);
        }
        viewer.load(path);
        // An empty path from save() counts as a failed picture.
        QVERIFY(!gallery.save(&viewer, "svgviewer").isEmpty());
    }
}

QTEST_MAIN(EditorSvgViewerTest)
#include "tst_editor_svgviewer.moc"
