// Without a GUI application object no font can be registered: the icon set
// makes null icons instead of failing, and the presets still work.
#include "QMaterialIcon.h"

#include <QTest>

class MaterialIconNoGuiTest : public QObject
{
    Q_OBJECT

private slots:
    void nullIconsWithoutGuiApplication()
    {
        QMaterialIcon *icons = QMaterialIcon::instance();
        QVERIFY(!icons->isLoaded());
        QVERIFY(icons->icon("folder").isNull());
        QCOMPARE(icons->color(QMaterialIcon::Error), QColor("#ff0000"));
        icons->unload();
        QVERIFY(!icons->isLoaded());
    }
};

QTEST_GUILESS_MAIN(MaterialIconNoGuiTest)
#include "tst_materialicon_nogui.moc"
