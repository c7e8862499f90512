// Renders every widget of the kit in the light and in the dark look to PNG
// files under the build folder, for a person to look at. Only the icon
// colours are checked. The look is process-wide: one process per look.
#include "DarkMode.h"
#include "FlowLayout.h"
#include "Gallery.h"
#include "IconProbe.h"
#include "QAutoCloseMessageBox.h"
#include "QCoverWidget.h"
#include "QDirEdit.h"
#include "QFoldWidget.h"
#include "QHexLineEdit.h"
#include "QLedLabel.h"
#include "QMaterialIcon.h"
#include "QModeWidget.h"
#include "QNumberInput.h"
#include "QPushSwitch.h"
#include "QStatusLabel.h"
#include "QToolLineEdit.h"
#include "Scenario.h"
#include "SettingsSandbox.h"
#include "SystemTheme.h"
#include "Vy16AddressEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QPropertyAnimation>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

// Both slots run the same routine with another look. Each block in it builds its widgets on a
// local host, so they are destroyed before the next block begins, and hands the host to save().
class GalleryTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ZORV_SCENARIO_INIT(); }

    void lightLook() { renderAll(false); }
    void darkLook() { renderAll(true); }

private:
    void renderAll(bool dark);
    void save(QWidget *widget, const QString &name);

    QScopedPointer<Gallery> m_gallery;
};

// Fails when no path comes back or no file exists there. The failure leaves this method alone, so
// renderAll() goes on to the next picture.
void GalleryTest::save(QWidget *widget, const QString &name)
{
    const QString path = m_gallery->save(widget, name);
    QVERIFY2(!path.isEmpty() && QFile::exists(path), qPrintable(name));
}

void GalleryTest::renderAll(bool dark)
{
    SettingsSandbox sandbox;
    // The flag is captured by value, so the query stays valid after this function has returned.
    SystemTheme::setQuery([dark] { return dark; });
    // The sandbox has no stored key at this point, so the query decides and the flag must equal
    // the argument.
    setupDarkMode(nullptr, "DarkMode");
    QCOMPARE(isDarkMode(), dark);
    QMaterialIcon *icons = QMaterialIcon::instance();
    // Set before the first icon is made, so that the icons and the expected colours below belong
    // to the same look.
    icons->setDarkMode(isDarkMode());
    m_gallery.reset(new Gallery(dark ? "dark" : "light"));

    // Icons: a sheet of glyphs and the five presets.
    {
        QWidget sheet;
        auto *grid = new QGridLayout(&sheet);
        const QStringList names = {"folder", "folder_open", "save", "create", "add_circle",
                                   "remove_circle", "developer_board", "more_vert", "build",
                                   "bug_report", "settings", "send", "lock_open", "usb",
                                   "device_hub", "memory", "play_arrow", "pause", "skip_next",
                                   "expand_less", "expand_more", "backspace", "content_paste",
                                   "post_add"};
        for (int i = 0; i < names.size(); ++i) {
            auto *button = new QToolButton(&sheet);
            button->setIconSize(QSize(22, 22));
            button->setAutoRaise(true);
            icons->setButtonIcon(names.at(i), button);
            // Eight per row: index 9 goes to row 1, column 1. The 24 names fill rows 0 to 2, and
            // row 3 is taken by the presets, so a 25th name would share a cell with the first of
            // them.
            grid->addWidget(button, i / 8, i % 8);
        }
        const QStringList presets = {"Base", "Checked", "Success", "Warning", "Error"};
        // The index is cast to QMaterialIcon::Color below, so the names have to stay in the order
        // of that enum.
        for (int preset = 0; preset < 5; ++preset) {
            auto *status = new QStatusLabel(&sheet);
            status->setStatus("phonelink", preset, presets.at(preset));
            grid->addWidget(status, 3, preset);
            const QColor expected = icons->color(static_cast<QMaterialIcon::Color>(preset));
            // The colour is read back from the drawn pixmap, which checks the rendering and not
            // just the setting.
            QCOMPARE(IconProbe::inkColor(status->pixmap(Qt::ReturnByValue).toImage()), expected);
        }
        auto *toggle = new QToolButton(&sheet);
        // Has to come before setChecked(), which does nothing on a button that is not checkable.
        toggle->setCheckable(true);
        toggle->setChecked(true);
        toggle->setIconSize(QSize(22, 22));
        icons->setButtonStateIcon("track_changes", "sync_disabled", toggle);
        grid->addWidget(toggle, 3, 5);
        QCOMPARE(IconProbe::inkColor(IconProbe::buttonIconImage(toggle)),
                 icons->color(QMaterialIcon::Checked));
        save(&sheet, "icons");
    }

    // Fold widgets.
    {
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        auto *open = new QFoldWidget(&host);
        open->setTitle("Open panel");
        open->setWidget(new QLabel("Content of the panel"));
        auto *folded = new QFoldWidget(&host);
        folded->setTitle("Folded panel");
        folded->setWidget(new QLabel("Hidden content"));
        folded->fold();
        auto *checkable = new QFoldWidget(&host);
        checkable->setCheckable(true);
        checkable->setTitle("Advanced");
        checkable->setWidget(new QLabel("Optional content"));
        column->addWidget(open);
        column->addWidget(folded);
        column->addWidget(checkable);
        host.resize(320, 200);
        const QColor base = icons->color(QMaterialIcon::Base);
        // The button is found by its object name, so renaming "foldTool" in the widget breaks this
        // lookup.
        QCOMPARE(IconProbe::inkColor(
                     IconProbe::buttonIconImage(open->findChild<QToolButton *>("foldTool"))),
                 base);
        save(&host, "foldwidget");
    }

    // Line edits and number inputs.
    {
        // Has to live until the picture is saved: the folder is removed with this object, and the
        // first edit needs a path that exists.
        QTemporaryDir existing;
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        auto *validDir = new QDirEdit(&host);
        validDir->setText(existing.path());
        auto *missingDir = new QDirEdit(&host);
        // A path that should not exist, to show the other state beside the valid one.
        missingDir->setText("/no/such/directory");
        auto *clearEdit = new QToolLineEdit(&host, QToolLineEdit::Clear);
        clearEdit->setText("hovered: the clear button shows");
        auto *openEdit = new QToolLineEdit(&host, QToolLineEdit::Open);
        openEdit->setText("/path/to/firmware.dfu");
        auto *decimal = new QNumberInput(&host);
        decimal->setRange(0, 65535);
        decimal->setValue(1234, QNumberInput::Dec);
        auto *hex = new QNumberInput(&host);
        // The largest unsigned 32-bit value does not fit a signed 32-bit int, hence the LL suffix.
        hex->setRange(0, 4294967295LL);
        hex->setValue(0xC0FFEE, QNumberInput::Hex);
        auto *invalid = new QNumberInput(&host);
        // A prefix without digits is not a complete number, so this input shows the invalid state.
        invalid->setText("0x");
        invalid->selectAll();
        for (QWidget *w : QList<QWidget *>{validDir, missingDir, clearEdit, openEdit, decimal, hex,
                                            invalid})
            column->addWidget(w);
        host.resize(360, 260);
        host.show();
        // No real pointer is over the widgets, so the hover state is brought about by a hand-made
        // event. sendEvent() delivers at once and does not take ownership, so one object on the
        // stack serves both edits.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(clearEdit, &enter);
        QApplication::sendEvent(openEdit, &enter);
        QCOMPARE(IconProbe::inkColor(IconProbe::buttonIconImage(clearEdit->toolButton())),
                 icons->color(QMaterialIcon::Base));
        save(&host, "lineedits");
    }

    // Address edits.
    {
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        auto *decimal = new Vy16AddressEdit(&host);
        decimal->setAddress(4660);
        auto *hex = new Vy16AddressEdit(&host);
        hex->setAddress(4660);
        // Both edits hold the same address; with the box checked 4660 reads as 1234 in
        // hexadecimal, which makes the pictures easy to compare.
        hex->findChild<QCheckBox *>("hexCheck")->setChecked(true);
        column->addWidget(decimal);
        column->addWidget(hex);
        save(&host, "addressedit");
    }

    // Mode selectors and push switches.
    {
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        auto *mode = new QModeWidget(&host);
        mode->setItems({"HID", "Serial", "TCP"});
        mode->setCurrentIndex(1);
        // Jumps to the end of the slide; a picture taken earlier could catch the marker between
        // two items.
        mode->animation()->setCurrentTime(mode->animation()->duration());
        auto *light = new QModeWidget(&host);
        light->setColors(QColor("#d0d0d0"), QColor(Qt::white));
        light->setItems({"Debug", "Release", "Size"});
        light->setCurrentIndex(0);
        light->disableItem(2);
        light->animation()->setCurrentTime(light->animation()->duration());
        auto *two = new QPushSwitch(&host);
        two->setChecked(true);
        auto *three = new QPushSwitch(&host);
        three->setLabels({"Low", "Medium", "High"});
        three->setState(2);
        for (QWidget *w : QList<QWidget *>{mode, light, two, three})
            column->addWidget(w);
        host.resize(320, 180);
        host.show();
        // Done once more after show(), so that the picture has the final position whatever showing
        // and laying out did to the animation.
        mode->animation()->setCurrentTime(mode->animation()->duration());
        light->animation()->setCurrentTime(light->animation()->duration());
        save(&host, "switches");
    }

    // LEDs, hex byte edit and a cover over a button.
    {
        QWidget host;
        auto *grid = new QGridLayout(&host);
        const QList<QPair<QString, QString>> lamps = {{QString(), "off"},
                                                      {"#00c853", "running"},
                                                      {"#ff1744", "error"},
                                                      {"orange", "busy"}};
        for (int i = 0; i < lamps.size(); ++i) {
            auto *led = new QLedLabel(&host);
            led->setFixedSize(20, 20);
            // The first lamp has no colour and is never switched on, which gives the "off"
            // picture.
            if (!lamps.at(i).first.isEmpty())
                led->setOn(lamps.at(i).first, lamps.at(i).second);
            grid->addWidget(led, 0, i);
        }
        auto *bytes = new QHexLineEdit(&host);
        bytes->setFillByte(0);
        // The typed digits go in at the cursor, so it is put at the start; the four keys then make
        // up two bytes.
        bytes->setCursorPosition(0);
        QTest::keyClicks(bytes, "C0DE");
        grid->addWidget(bytes, 1, 0, 1, 4);
        auto *covered = new QPushButton("Covered button", &host);
        grid->addWidget(covered, 2, 0, 1, 4);
        auto *cover = new QCoverWidget(&host);
        // A subclass of QWidget does not draw a style sheet background by itself; this attribute
        // makes it do so.
        cover->setAttribute(Qt::WA_StyledBackground);
        // The alpha of 120 out of 255 lets the covered button show through.
        cover->setStyleSheet("background-color: rgba(128, 128, 128, 120);");
        host.resize(240, 120);
        host.show();
        // Lets the pending layout and show events run, so the button has its final place before
        // the cover is started over it.
        QApplication::processEvents();
        cover->start(covered);
        save(&host, "smallwidgets");
    }

    // A message box with its count-down running.
    {
        QAutoCloseMessageBox box(QMessageBox::Warning, "Firmware Updater",
                                 "The device did not answer.", QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setTimeout(5);
        // show() and not exec(), which would block here until the box was answered.
        box.show();
        save(&box, "messagebox");
        // Closes the box before it is destroyed, without any button being clicked.
        box.done(0);
    }

    // Flow layouts, narrow (one column) and wide (two columns).
    for (int width : {700, 1300}) {
        QWidget host;
        // The margins of 8 leave 700 - 16 = 684 and 1300 - 16 = 1284 pixels of room, on either
        // side of the 1200 where the second column begins.
        auto *flow = new FlowLayout(&host, 8, 8, 8);
        for (int i = 0; i < 5; ++i) {
            auto *group = new QGroupBox(QString("Group %1").arg(i), &host);
            auto *inner = new QVBoxLayout(group);
            inner->addWidget(new QLabel(QString("Item %1 of the flow layout").arg(i)));
            flow->addWidget(group);
        }
        host.resize(width, 420);
        // The width is part of the name, so the second picture does not overwrite the first.
        save(&host, QString("flowlayout-%1").arg(width));
    }
}

QTEST_MAIN(GalleryTest)
#include "tst_gallery.moc"
