// The package drop area: what it accepts, what it reports and remembers,
// where its picture goes, and its file dialog answered through its hook.
#include "DfuResources.h"
#include "DialogRecorder.h"
#include "DropArea.h"
#include "SettingsSandbox.h"

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Most cases send the area synthetic drag, drop or double-click events and then read what it left
// behind: the changed signal, the path stored under DropArea::SettingsKey, the label text and
// whether drops are still taken.
class DropAreaTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initDfuResources(); }
    // Runs before each test. cleanup() has emptied the pointer by then, so the old sandbox is gone
    // before a new one is built.
    void init() { m_sandbox.reset(new SettingsSandbox); }
    void cleanup() { m_sandbox.reset(); }

    void dragsOfOneLocalFileOnly();
    void dropReportsPathAndShowsName();
    void dialogChoiceRefusesDropsUntilClear();
    void dialogChoiceClearedAtOnceTakesDrops();
    void pictureGeometry();
    void outsideTextIgnored();

private:
    static bool enterAccepted(DropArea *area, QMimeData *mime);
    static bool drop(DropArea *area, QMimeData *mime);
    QScopedPointer<SettingsSandbox> m_sandbox;
};

bool DropAreaTest::enterAccepted(DropArea *area, QMimeData *mime)
{
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    // Start from refused, so that a true result can only come from the handling of the event.
    event.setAccepted(false);
    QApplication::sendEvent(area, &event);
    return event.isAccepted();
}

// Qt delivers a drop to the widget that took the drag in, so a drop always
// follows an entering drag.
bool DropAreaTest::drop(DropArea *area, QMimeData *mime)
{
    // The answer is ignored on purpose: the drop is sent even after a refused drag, so callers
    // also learn whether the drop itself is refused.
    enterAccepted(area, mime);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    event.setAccepted(false);
    QApplication::sendEvent(area, &event);
    return event.isAccepted();
}

void DropAreaTest::dragsOfOneLocalFileOnly()
{
    DropArea area;
    QSignalSpy changed(&area, &DropArea::changed);
    struct Case
    {
        const char *name;
        QList<QUrl> urls;
        QString text;
        bool accepted;
    } cases[] = {
        {"one local file", {QUrl::fromLocalFile("/tmp/a.dfu")}, {}, true},
        {"two files", {QUrl::fromLocalFile("/tmp/a.dfu"), QUrl::fromLocalFile("/tmp/b.dfu")}, {}, false},
        {"remote url", {QUrl("https://example.org/a.dfu")}, {}, false},
        {"plain text", {}, "/tmp/a.dfu", false},
    };
    for (const Case &c : cases) {
        QMimeData mime;
        // An empty field leaves its format out altogether. The plain text case thus carries a path
        // as text but no URL.
        if (!c.urls.isEmpty())
            mime.setUrls(c.urls);
        if (!c.text.isEmpty())
            mime.setText(c.text);
        QCOMPARE(enterAccepted(&area, &mime), c.accepted);
        // Only refused cases are dropped as well. The accepted one just enters, so the shared spy
        // must still read 0 in every later case.
        if (!c.accepted) {
            QVERIFY2(!drop(&area, &mime), c.name);
            QCOMPARE(changed.count(), 0);
        }
    }
}

void DropAreaTest::dropReportsPathAndShowsName()
{
    DropArea area;
    QSignalSpy changed(&area, &DropArea::changed);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/some/dir/a<b>.dfu")});
    QVERIFY(drop(&area, &mime));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QString("/some/dir/a<b>.dfu"));
    // The stored path keeps its angle brackets; only the label escapes them, since it would
    // otherwise read them as markup.
    QCOMPARE(QSettings().value(DropArea::SettingsKey).toString(), QString("/some/dir/a<b>.dfu"));
    QCOMPARE(area.text(), QString("a&lt;b&gt;.dfu")); // shown as text
    // A further drop replaces the choice.
    mime.setUrls({QUrl::fromLocalFile("/x/c.dfu")});
    QVERIFY(drop(&area, &mime));
    QCOMPARE(changed.count(), 2);
    area.clear();
    QCOMPARE(area.text(), QString("Drop firmware file<br>here"));
}

void DropAreaTest::dialogChoiceRefusesDropsUntilClear()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pick.dfu");
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(path).open(QIODevice::WriteOnly);
    // Starts the key at the directory, so the check further down sees it change to the chosen
    // file.
    QSettings().setValue(DropArea::SettingsKey, dir.path());

    DropArea area;
    DialogRecorder dialogs;
    QSignalSpy changed(&area, &DropArea::changed);

    dialogs.answer(QDialog::Rejected);
    QTest::mouseDClick(&area, Qt::LeftButton);
    QCOMPARE(changed.count(), 0);
    QVERIFY(area.acceptDrops());

    // The answer is queued first because the dialog opens and closes inside mouseDClick().
    dialogs.chooseFile(path);
    QTest::mouseDClick(&area, Qt::LeftButton);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), path);
    QCOMPARE(dialogs.records().last().title, QString("Select DFU File"));
    QCOMPARE(QSettings().value(DropArea::SettingsKey).toString(), path);
    // Unlike a drop, a dialog choice leaves the prompt in the label.
    QCOMPARE(area.text(), QString("Drop firmware file<br>here"));
    QVERIFY(!area.acceptDrops());
    area.clear();
    QVERIFY(area.acceptDrops());
}

// The receiver of a choice may refuse it at once and clear the area, as the
// update window does with a package it refuses: drops are taken again.
void DropAreaTest::dialogChoiceClearedAtOnceTakesDrops()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pick.dfu");
    QFile(path).open(QIODevice::WriteOnly);
    DropArea area;
    DialogRecorder dialogs;
    // A direct connection, so clear() runs inside the emission. Were drops turned off only after
    // the signal, they would stay off and the last check would fail.
    connect(&area, &DropArea::changed, &area, &DropArea::clear);
    dialogs.chooseFile(path);
    QTest::mouseDClick(&area, Qt::LeftButton);
    // Shows that the dialog did open; without it the next check would pass on an untouched area.
    QCOMPARE(dialogs.records().size(), 1);
    QVERIFY(area.acceptDrops());
}

void DropAreaTest::pictureGeometry()
{
    DropArea area;
    area.resize(400, 300);
    QCOMPARE(area.pictureRect(), QRect(8, 163, 128, 128));
    area.resize(90, 300);
    // 30 is a third of 90, while a third of 400 would be 133, above the 128 seen at that width.
    QCOMPARE(area.pictureRect().size(), QSize(30, 30));
    area.resize(400, 300);
    QVERIFY(!area.grab().isNull());
}

void DropAreaTest::outsideTextIgnored()
{
    DropArea area;
    area.setText("something else");
    // The call above is bound by the compiler, this one by name at run time; the text must be
    // ignored on both routes.
    QMetaObject::invokeMethod(&area, "setText", Q_ARG(QString, "via meta-object"));
    QCOMPARE(area.text(), QString("Drop firmware file<br>here"));
}

QTEST_MAIN(DropAreaTest)
#include "tst_droparea.moc"
