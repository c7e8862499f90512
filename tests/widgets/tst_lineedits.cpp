// The directory edit and the tool line edit: colours, signals, the embedded
// button's geometry and actions, and drops.
#include "DialogRecorder.h"
#include "IconProbe.h"
#include "QDirEdit.h"
#include "QMaterialIcon.h"
#include "QToolLineEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {
// Reads the Active group, so the result doesn't depend on whether the window has focus.
QColor baseColour(QWidget *widget)
{
    return widget->palette().color(QPalette::Active, QPalette::Base);
}

QColor errorColour()
{
    return QMaterialIcon::instance()->color(QMaterialIcon::Error);
}

// Compares the button's picture with the named glyph drawn at the button's own icon size in the
// Base colour, so a wrong glyph, size or colour each fails. Changing the presets between making
// the button and calling this would make the comparison fail too.
bool showsGlyph(QToolButton *button, const QString &name)
{
    QMaterialIcon *icons = QMaterialIcon::instance();
    return IconProbe::sameImage(
        IconProbe::buttonIconImage(button),
        IconProbe::renderGlyph(icons->families().value(0), icons->codepoint(name),
                               button->iconSize(), icons->color(QMaterialIcon::Base)));
}

// Sends the enter or leave event straight to the widget, so the real pointer's position plays no
// part. The event is handled before the call returns.
void hover(QWidget *widget, bool inside)
{
    QEvent event(inside ? QEvent::Enter : QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// Drags data onto a widget and drops it at its left edge.
bool dropOn(QWidget *widget, QMimeData *data)
{
    // For a widget 30 pixels high this is the point (2, 15).
    const QPoint at(2, widget->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    // A drop is sent after an accepted enter, as in a real drag, so false can mean refusal at
    // either stage. The events merely point at the data, which stays the caller's to delete.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}
} // namespace

// Each test builds its own edit and drives it with synthetic clicks, keys and events. Where a
// click opens a dialog, a DialogRecorder must already hold the answer, since the click doesn't
// return until the dialog is finished.
class LineEditsTest : public QObject
{
    Q_OBJECT

private slots:
    void dirEditColoursAndSignals();
    void dirEditTypingRechecksEachCharacter();
    void dirEditSelector();
    void toolLineEditClearButton();
    void toolLineEditButtonGeometry();
    void toolLineEditPasteAndOpen();
    void toolLineEditUnknownTypeLeavesButtonInert();
    void toolLineEditDropReplacesText();
};

void LineEditsTest::dirEditColoursAndSignals()
{
    QTemporaryDir existing;
    QDirEdit edit;
    auto *line = edit.findChild<QLineEdit *>("edit");
    QVERIFY(line);
    QCOMPARE(edit.objectName(), QString("QDirEdit"));
    QVERIFY(IconProbe::hasInk(IconProbe::buttonIconImage(edit.findChild<QToolButton *>("selector"))));
    QVERIFY(showsGlyph(edit.findChild<QToolButton *>("selector"), "folder"));

    // The spy is attached before the first setText, so the counts below cover each change from the
    // start: one for the existing path, two after the missing one, three after the empty one.
    QSignalSpy changed(&edit, &QDirEdit::textChanged);
    edit.setText(existing.path());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), existing.path());
    QCOMPARE(baseColour(line), QApplication::palette().color(QPalette::Active, QPalette::Base));
    QVERIFY(edit.isValid());
    QCOMPARE(edit.property("text").toString(), existing.path());

    // A path that doesn't exist still goes into the field and is still signalled; the error colour
    // and isValid() report the problem.
    edit.setText(existing.path() + "/missing");
    QCOMPARE(changed.count(), 2);
    QCOMPARE(baseColour(line), errorColour());
    QVERIFY(!edit.isValid());

    // Goes through the property this time. An empty path counts as invalid, the same as a missing
    // directory.
    edit.setProperty("text", QString());
    QCOMPARE(changed.count(), 3);
    QCOMPARE(baseColour(line), errorColour());
    QVERIFY(!edit.isValid());
}

// Relies on the machine having /tmp and no /tm. Three keys give three signals and end on a missing
// directory; the fourth completes /tmp and the normal colour returns, so the check must run on
// each change of the text and not just when editing ends.
void LineEditsTest::dirEditTypingRechecksEachCharacter()
{
    QDirEdit edit;
    auto *line = edit.findChild<QLineEdit *>("edit");
    QSignalSpy changed(&edit, &QDirEdit::textChanged);
    QTest::keyClicks(line, "/tm");
    QCOMPARE(changed.count(), 3);
    QCOMPARE(baseColour(line), errorColour());
    QTest::keyClick(line, Qt::Key_P);
    QCOMPARE(changed.count(), 4);
    QCOMPARE(baseColour(line), QApplication::palette().color(QPalette::Active, QPalette::Base));
}

void LineEditsTest::dirEditSelector()
{
    QTemporaryDir start;
    QTemporaryDir chosen;
    QDirEdit edit;
    edit.setText(start.path());

    DialogRecorder answerer;
    // Queued before the click, because the click opens the dialog. Rejecting it must leave the
    // path in the edit as it was.
    answerer.reject();
    QTest::mouseClick(edit.findChild<QToolButton *>("selector"), Qt::LeftButton);
    QCOMPARE(answerer.unexpectedCount(), 0);
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().last().title, QString("Select directory"));
    QVERIFY(answerer.records().last().fileDialog);
    QCOMPARE(answerer.records().last().fileMode, int(QFileDialog::Directory));
    QCOMPARE(edit.text(), start.path());

    answerer.answer([&](QDialog *box) {
        auto *dialog = qobject_cast<QFileDialog *>(box);
        if (!dialog)
            return int(QDialog::Rejected);
        // With nothing typed, a directory dialog accepts its current
        // directory; selecting a file name would race the dialog's
        // asynchronous directory listing.
        dialog->setDirectory(chosen.path());
        // accept() is a protected slot of QFileDialog, so it is called by name. The direct
        // connection runs it at once, which result() on the next line needs.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        return dialog->result();
    });
    QTest::mouseClick(edit.findChild<QToolButton *>("selector"), Qt::LeftButton);
    QCOMPARE(answerer.unexpectedCount(), 0);
    // The dialog opened in the directory the edit held at the time of the click.
    QCOMPARE(answerer.records().last().directory, start.path());
    // Canonical paths resolve symbolic links, so a temporary directory reached through a link
    // still compares equal.
    QCOMPARE(QDir(edit.text()).canonicalPath(), QDir(chosen.path()).canonicalPath());
}

void LineEditsTest::toolLineEditClearButton()
{
    QToolLineEdit edit(nullptr, QToolLineEdit::Clear);
    edit.resize(200, 30);
    edit.show();
    QToolButton *button = edit.toolButton();
    // The edit is shown, but it is empty and the pointer isn't over it, so the button stays hidden
    // until the text and the hover below.
    QVERIFY(button->isHidden());
    QCOMPARE(button->toolTip(), QString("Clear"));
    QVERIFY(showsGlyph(button, "backspace"));

    edit.setText("find me");
    hover(&edit, true);
    QVERIFY(button->isVisible());
    // QRect::right() is left plus width minus one, so a button flush with the edge of a 200-pixel
    // edit ends at 199.
    QCOMPARE(button->geometry().right(), edit.width() - 1);

    QSignalSpy changed(&edit, &QLineEdit::textChanged);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(edit.text(), QString());
    // Clearing must be one change of the text, not several steps that listeners would each see.
    QCOMPARE(changed.count(), 1);

    hover(&edit, false);
    QVERIFY(button->isHidden());
}

void LineEditsTest::toolLineEditButtonGeometry()
{
    QToolLineEdit edit(nullptr, QToolLineEdit::Clear);
    edit.resize(100, 30);
    edit.show();
    // The button is 26 pixels square and sits at the right edge: 100 - 26 = 74. It is centred
    // vertically: (30 - 26) / 2 = 2.
    QCOMPARE(edit.toolButton()->geometry(), QRect(74, 2, 26, 26));
    QCOMPARE(edit.toolButton()->iconSize(), QSize(22, 22));
    // The right text margin equals the button's width, which keeps the text from running beneath
    // it.
    QCOMPARE(edit.textMargins(), QMargins(0, 0, 26, 0));
    QCOMPARE(edit.minimumHeight(), 26);
    edit.resize(160, 41);
    // Resizing moves the button without changing its size: 160 - 26 = 134, and (41 - 26) / 2 is 7
    // in whole pixels.
    QCOMPARE(edit.toolButton()->geometry(), QRect(134, 7, 26, 26));
}

void LineEditsTest::toolLineEditPasteAndOpen()
{
    QToolLineEdit paste(nullptr, QToolLineEdit::Paste);
    QCOMPARE(paste.toolButton()->toolTip(), QString("Paste"));
    QVERIFY(showsGlyph(paste.toolButton(), "content_paste"));
    // The clipboard is shared by the whole application, so the test sets its own text before
    // clicking.
    QApplication::clipboard()->setText("pasted");
    QTest::mouseClick(paste.toolButton(), Qt::LeftButton);
    QCOMPARE(paste.text(), QString("pasted"));

    QToolLineEdit open(nullptr, QToolLineEdit::Open);
    QCOMPARE(open.toolButton()->toolTip(), QString("Open"));
    QVERIFY(showsGlyph(open.toolButton(), "folder_open"));
    // The file doesn't exist, yet the dialog opens, and rejecting it keeps the path untouched.
    open.setText("/nowhere/file.zos");
    DialogRecorder answerer;
    answerer.reject();
    QTest::mouseClick(open.toolButton(), Qt::LeftButton);
    QCOMPARE(answerer.unexpectedCount(), 0);
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().last().title, QString("Select File"));
    QCOMPARE(answerer.records().last().fileMode, int(QFileDialog::ExistingFile));
    QCOMPARE(open.text(), QString("/nowhere/file.zos"));
}

void LineEditsTest::toolLineEditUnknownTypeLeavesButtonInert()
{
    QToolLineEdit edit(nullptr, QToolLineEdit::Clear);
    edit.setText("keep");
    // The edit began as Clear, so an action left connected from that type would empty the text on
    // the click below.
    edit.setToolType(static_cast<QToolLineEdit::ToolType>(7));
    QTest::mouseClick(edit.toolButton(), Qt::LeftButton);
    QCOMPARE(edit.text(), QString("keep"));

    // Switching type rewires the button: no clear left behind.
    edit.setToolType(QToolLineEdit::Paste);
    QApplication::clipboard()->setText("X");
    // Puts the cursor after the last letter of "keep", because pasting goes in at the cursor: the
    // expected result is "keepX".
    edit.setCursorPosition(4);
    QTest::mouseClick(edit.toolButton(), Qt::LeftButton);
    QCOMPARE(edit.text(), QString("keepX"));
}

void LineEditsTest::toolLineEditDropReplacesText()
{
    QToolLineEdit edit(nullptr, QToolLineEdit::Clear);
    edit.resize(200, 30);
    edit.show();
    edit.setText("old text");
    // Leaves the cursor inside the old text. A drop that inserted instead of replacing would leave
    // some of "old text" in the field.
    edit.setCursorPosition(3);

    auto *text = new QMimeData;
    text->setText("dropped");
    QVERIFY(dropOn(&edit, text));
    QCOMPARE(edit.text(), QString("dropped"));
    delete text;

    auto *binary = new QMimeData;
    // Data without any text must be refused, and the text from the earlier drop must survive.
    binary->setData("application/octet-stream", QByteArray("\x01\x02", 2));
    QVERIFY(!dropOn(&edit, binary));
    QCOMPARE(edit.text(), QString("dropped"));
    delete binary;
}

QTEST_MAIN(LineEditsTest)
#include "tst_lineedits.moc"
