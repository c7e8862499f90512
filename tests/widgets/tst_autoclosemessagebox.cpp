// The count-down message box: labels, answering by itself, default buttons.
// Ticks are driven by hand (d_timeout) except in one short real-timer case.
#include "DialogRecorder.h"
#include "QAutoCloseMessageBox.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
// Mnemonic markers are removed because the platform or style may put an '&' into a button text;
// "&OK (5)" and "OK (5)" then compare equal. A null button gives a null string, which compares
// equal to an empty one.
QString label(QAbstractButton *button)
{
    return button ? button->text().remove(QLatin1Char('&')) : QString();
}

// The slot is called by name through the meta-object, so d_timeout must stay a slot or an
// invokable method with exactly this spelling. The direct connection runs it before tick()
// returns, which lets a caller read the new label at once. A failing QVERIFY leaves tick() alone;
// the caller goes on, with the failure recorded.
void tick(QWidget *box)
{
    QVERIFY(QMetaObject::invokeMethod(box, "d_timeout", Qt::DirectConnection));
}

// The search goes through all descendants and yields the first QTimer. The callers use the result
// without a null test, so they rely on the box having its timer as a child object.
QTimer *countdownTimer(QWidget *box)
{
    return box->findChild<QTimer *>();
}

// The box answers itself by a delayed click; wait (bounded) until it closed
// and give its result, as its exec() would.
int closedResult(QDialog *box)
{
    // A box whose button was already clicked has sent finished() before the spy could exist, and
    // waiting for it would use up the whole limit. No events run between this test and wait(), so
    // the signal cannot slip through in between.
    if (!qobject_cast<QMessageBox *>(box)->clickedButton()) {
        QSignalSpy finished(box, &QDialog::finished);
        // The limit is in milliseconds. The return value is not looked at: after a time-out
        // result() is still read, and the comparison in the calling test decides.
        finished.wait(10000);
    }
    // When a standard button closes a QMessageBox, the dialog result is that button's enum value,
    // so the callers can compare it with QMessageBox::Ok or No.
    return box->result();
}
} // namespace

// The static functions of the box block until it is answered, so those tests set the recorder's
// answer first and look at the box from inside the callback. What they see is carried out in
// captured locals and checked after the call. The last two tests build the box themselves and need
// no recorder.
class AutoCloseMessageBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void countsDownAndAnswersOk();
    void answersByItselfAfterOneSecond();
    void timeoutZeroWaitsForTheUser();
    void explicitDefaultButtonCountsDown();
    void defaultButtonFromAcceptRole();
    void noAcceptRoleMeansNoCountdown();
    void textFirstFormTakesParentTitle();
    void timeoutPropertySignals();
    void userAnswerStopsTheCount();
};

void AutoCloseMessageBoxTest::countsDownAndAnswersOk()
{
    DialogRecorder answerer;
    QStringList labels;
    // Starts with the value that fails the check below, so a callback that never runs cannot pass
    // unnoticed.
    bool timerRunning = false;
    // QVERIFY and QCOMPARE expand to a plain return on failure, which does not fit a lambda that
    // returns an int. The callback therefore collects values, and the checks follow after the
    // blocking call.
    answerer.answer([&](QDialog *box) {
        auto *messageBox = qobject_cast<QMessageBox *>(box);
        timerRunning = countdownTimer(box)->isActive() && countdownTimer(box)->interval() == 1000;
        // Read before the first tick, so the list gets 1 + 5 = 6 entries: the starting label and
        // one after each tick.
        labels << label(messageBox->defaultButton());
        for (int i = 0; i < 5; ++i) {
            tick(box);
            labels << label(messageBox->defaultButton());
        }
        // The fifth tick starts the click but does not finish it, so events have to run until the
        // box has closed.
        return closedResult(box);
    });
    // This form takes the seconds first. NoButton names no default, yet OK gets the count, as it
    // has the accept role.
    const auto answer = QAutoCloseMessageBox::warning(5, nullptr, "Firmware Update",
                                                      "Device did not answer", QMessageBox::Ok,
                                                      QMessageBox::NoButton);
    QCOMPARE(answer, QMessageBox::Ok);
    QVERIFY(timerRunning);
    // The last tick clicks the button, which keeps its last label.
    QCOMPARE(labels, (QStringList{"OK (5)", "OK (4)", "OK (3)", "OK (2)", "OK (1)", "OK (1)"}));
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().last().title, QString("Firmware Update"));
    QCOMPARE(answerer.records().last().text, QString("Device did not answer"));
    QCOMPARE(answerer.records().last().icon, int(QMessageBox::Warning));
}

void AutoCloseMessageBoxTest::answersByItselfAfterOneSecond()
{
    DialogRecorder answerer;
    QString shown;
    answerer.answer([&](QDialog *box) {
        shown = label(qobject_cast<QMessageBox *>(box)->defaultButton());
        // Nothing is pressed: the box's own timer clicks OK.
        return closedResult(box);
    });
    // Here the seconds come last. One second of counting and the delayed click fit well within the
    // ten-second limit of closedResult().
    const auto answer = QAutoCloseMessageBox::information(nullptr, "Title", "Text",
                                                          QMessageBox::Ok, QMessageBox::NoButton, 1);
    QCOMPARE(answer, QMessageBox::Ok);
    QCOMPARE(shown, QString("OK (1)"));
}

void AutoCloseMessageBoxTest::timeoutZeroWaitsForTheUser()
{
    DialogRecorder answerer;
    QString shown;
    // Starts as true because the test expects false; the callback has to run for the check to
    // pass.
    bool timerRunning = true;
    answerer.answer([&](QDialog *box) {
        auto *messageBox = qobject_cast<QMessageBox *>(box);
        shown = label(messageBox->defaultButton());
        timerRunning = countdownTimer(box)->isActive();
        tick(box); // a tick without a time-out changes nothing
        shown += "|" + label(messageBox->defaultButton());
        // click() closes the box before it returns, so the result can be read directly, without
        // the wait of closedResult().
        messageBox->button(QMessageBox::Ok)->click();
        return box->result();
    });
    QCOMPARE(QAutoCloseMessageBox::critical(0, nullptr, "T", "X"), QMessageBox::Ok);
    QCOMPARE(shown, QString("OK|OK"));
    QVERIFY(!timerRunning);
}

void AutoCloseMessageBoxTest::explicitDefaultButtonCountsDown()
{
    DialogRecorder answerer;
    QString shown;
    answerer.answer([&](QDialog *box) {
        auto *messageBox = qobject_cast<QMessageBox *>(box);
        shown = label(messageBox->button(QMessageBox::No));
        tick(box);
        // With a time-out of 2 the first tick leaves one second and the second one starts the
        // click on No.
        tick(box);
        return closedResult(box);
    });
    // Neither Yes nor No has the accept role, so the count can come only from the default button
    // named here.
    QCOMPARE(QAutoCloseMessageBox::question(2, nullptr, "Q", "Continue?",
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
             QMessageBox::No);
    QCOMPARE(shown, QString("No (2)"));
}

void AutoCloseMessageBoxTest::defaultButtonFromAcceptRole()
{
    DialogRecorder answerer;
    bool okIsDefault = false;
    answerer.answer([&](QDialog *box) {
        okIsDefault = qobject_cast<QMessageBox *>(box)->defaultButton()
                      == qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok);
        tick(box);
        return closedResult(box);
    });
    // No default is given. Of the two buttons OK has the accept role and Cancel the reject role,
    // so OK becomes the default and one tick answers with it.
    QCOMPARE(QAutoCloseMessageBox::warning(1, nullptr, "W", "X",
                                           QMessageBox::Ok | QMessageBox::Cancel),
             QMessageBox::Ok);
    QVERIFY(okIsDefault);
    QCOMPARE(answerer.records().last().buttons, int(QMessageBox::Ok | QMessageBox::Cancel));
}

void AutoCloseMessageBoxTest::noAcceptRoleMeansNoCountdown()
{
    DialogRecorder answerer;
    // Both flags start with the value that would fail, so the callback must have run for the test
    // to pass.
    bool hasDefault = true;
    bool timerRunning = true;
    answerer.answer([&](QDialog *box) {
        auto *messageBox = qobject_cast<QMessageBox *>(box);
        hasDefault = messageBox->defaultButton() != nullptr;
        timerRunning = countdownTimer(box)->isActive();
        messageBox->button(QMessageBox::Yes)->click();
        return box->result();
    });
    // Yes has the yes role, which is not the accept role. The box therefore gets no default
    // button, and the five seconds are never counted; the click in the callback is what ends the
    // call.
    QCOMPARE(QAutoCloseMessageBox::question(5, nullptr, "Q", "Sure?",
                                            QMessageBox::Yes | QMessageBox::No),
             QMessageBox::Yes);
    QVERIFY(!hasDefault);
    QVERIFY(!timerRunning);
}

void AutoCloseMessageBoxTest::textFirstFormTakesParentTitle()
{
    QWidget parent;
    parent.setWindowTitle("Firmware Updater");
    DialogRecorder answerer;
    // One queued answer for each of the three calls below; they have to be queued first, as each
    // call blocks until its box is answered.
    answerer.press(QMessageBox::Ok);
    answerer.press(QMessageBox::Ok);
    answerer.press(QMessageBox::Ok);
    QAutoCloseMessageBox::warning(&parent, "No device", 0);
    QAutoCloseMessageBox::warning(nullptr, "No device", 0);
    QAutoCloseMessageBox::warning(&parent, "No device", 0, "Own title");
    QCOMPARE(answerer.records().size(), 3);
    QCOMPARE(answerer.unexpectedCount(), 0);
    QCOMPARE(answerer.records().at(0).title, QString("Firmware Updater"));
    QCOMPARE(answerer.records().at(0).text, QString("No device"));
    // Without a parent and without a title of its own, the box has an empty title.
    QCOMPARE(answerer.records().at(1).title, QString());
    QCOMPARE(answerer.records().at(2).title, QString("Own title"));
}

void AutoCloseMessageBoxTest::timeoutPropertySignals()
{
    QAutoCloseMessageBox box;
    QSignalSpy changed(&box, &QAutoCloseMessageBox::timeoutChanged);
    QCOMPARE(box.timeout(), 0);
    // Setting the value the property already has must not send the signal.
    box.setTimeout(0);
    QCOMPARE(changed.count(), 0);
    // setProperty() returns true only for a declared, writable property, so this also checks that
    // "timeout" is one and not merely a pair of methods.
    QVERIFY(box.setProperty("timeout", 7));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 7);
    // The remaining seconds follow the new time-out at once, although the box has not been shown.
    QCOMPARE(box.remaining(), 7);
    box.setTimeout(7);
    QCOMPARE(changed.count(), 1);
}

void AutoCloseMessageBoxTest::userAnswerStopsTheCount()
{
    QAutoCloseMessageBox box(QMessageBox::Information, "Title", "Text", QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setTimeout(3);
    // show() returns at once where exec() would block, so the test can go on and press the button
    // itself.
    box.show();
    QCOMPARE(label(box.defaultButton()), QString("OK (3)"));
    QVERIFY(countdownTimer(&box)->isActive());
    box.button(QMessageBox::Ok)->click();
    QVERIFY(!box.isVisible());
    // A timer left running would keep ticking for a closed box and finally click its button.
    QVERIFY(!countdownTimer(&box)->isActive());
}

QTEST_MAIN(AutoCloseMessageBoxTest)
#include "tst_autoclosemessagebox.moc"
