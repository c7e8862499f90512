// Pictures of the project dialogs in the light and the dark look, each look
// in a process of its own: new project (with its error line), configuration
// (each tab), the package browser on the STM32F0 package, the GPIO helper
// and the hex view of a few bytes.
#include "DarkMode.h"
#include "DialogAnswers.h"
#include "Gallery.h"
#include "QMaterialIcon.h"
#include "Scenario.h"
#include "SettingsSandbox.h"
#include "SystemTheme.h"
#include "VyGPIOSetupHelper.h"
#include "ZorvProject.h"
#include "ZorvProjectBSPView.h"
#include "ZorvProjectCreator.h"
#include "ZorvProjectEditor.h"
#include "ZorvProjectHexview.h"
#include "ZorvProjectResources.h"

#include "Bsp.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

// Two slots hand one flag to look(), which sets the theme, opens each dialog with sample data and
// saves pictures of it through a Gallery. The temporary directory links the steps: the script
// written there becomes a project, and the board package is later loaded from the same place. Each
// dialog lives in a block of its own and is gone before the next one opens. The picture paths
// gather in one list that is checked at the end.
class GalleryTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ZORV_SCENARIO_INIT(); }
    void lightLook() { look(false); }
    void darkLook() { look(true); }

private:
    void look(bool dark);
};

void GalleryTest::look(bool dark)
{
    // Stands before the first use of QSettings and, being declared first, is destroyed after
    // everything else in this function.
    SettingsSandbox sandbox;
    // Set before setupDarkMode() runs and isDarkMode() is read. The lambda holds its own copy of
    // the flag, so it does not depend on this call's stack.
    SystemTheme::setQuery([dark] { return dark; });
    setupDarkMode(nullptr, "DarkMode");
    QMaterialIcon::instance()->setDarkMode(isDarkMode());
    zorvProjectInitResources();
    const Gallery gallery(dark ? "dark" : "light");
    QStringList saved;

    QTemporaryDir dir;
    QSettings().setValue("Directory", dir.path());
    {
        ZorvProjectCreator creator;
        saved << gallery.save(&creator, "new-project-empty");
        creator.findChild<QLineEdit *>("nameEdit")->setText("Blink");
        creator.findChild<QLineEdit *>("authorEdit")->setText("Ada Lovelace");
        saved << gallery.save(&creator, "new-project");
    }

    QFile script(dir.filePath("main.zos"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("var main() { return 0; }\n");
    script.close();
    // Owned outside the blocks, so it outlives the editor that gets a bare pointer to it.
    std::unique_ptr<ZorvProject> project(
        ZorvProject::create(dir.filePath("main.zos"), {}, "Blink", "Ada", "sys://STM32F0.zbsp"));
    project->setDefines(QStringList{"SPEED=3", "FAST", "LEDS=PA0|PA1"});
    project->setValue("optimize", "1");
    QVERIFY(project->save(dir.filePath("Blink.zcpro")));
    {
        ZorvProjectEditor editor;
        editor.setProject(project.get());
        auto *tabs = editor.findChild<QTabWidget *>("tabWidget");
        const char *const names[] = {"configuration-project", "configuration-defines", "configuration-build"};
        for (int tab = 0; tab < 3; ++tab) {
            tabs->setCurrentIndex(tab);
            saved << gallery.save(&editor, names[tab]);
        }
    }
    {
        zorv::Bsp bsp;
        std::string error;
        // No line here writes STM32F0.zbsp; the load relies on creating and saving the project to
        // have put it beside the script.
        QVERIFY2(bsp.load(dir.filePath("STM32F0.zbsp").toUtf8().constData(), &error), error.c_str());
        ZorvProjectBSPView view;
        view.setBsp(&bsp);
        auto *tree = view.findChild<QTreeView *>("bspTable");
        // By default match() compares prefixes and stops at the first hit. With no hit, value(0)
        // gives an invalid index instead of reading past the end of an empty list.
        const QModelIndex pin = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, "PA5").value(0);
        tree->expand(pin);
        tree->setCurrentIndex(tree->model()->index(0, 0, pin));
        view.findChild<QLineEdit *>("regGetEdit")->setText("x");
        saved << gallery.save(&view, "board-package");
    }
    {
        VyGPIOSetupHelper helper(nullptr);
        helper.setPinMap({{"IO1", "PA0"}, {"IO2", "PA1"}, {"LED", "PB3"}});
        helper.findChild<QAbstractButton *>("gpioTypeOutput")->click();
        saved << gallery.save(&helper, "gpio-helper");
    }
    {
        ZorvProjectHexview hexview;
        QByteArray bytes;
        // 70 bytes make four full lines of 16 and a short one of 6. The values wrap at 256: i = 7
        // gives 259, stored as 0x03.
        for (int i = 0; i < 70; ++i)
            bytes.append(char(i * 37));
        hexview.setBinary(bytes, "Blink");
        saved << gallery.save(&hexview, "hex-view");
    }
    // Checked last, so one picture that fails to save does not keep the others from being made.
    for (const QString &path : saved)
        QVERIFY2(!path.isEmpty() && QFile::exists(path), qPrintable(path));
}

QTEST_MAIN(GalleryTest)
#include "tst_dialogs_gallery.moc"
