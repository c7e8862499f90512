// GoogleTest entry for model tests that need an application object (fonts,
// colours, widgets): runs on the offscreen platform.
#include <QApplication>

#include <gtest/gtest.h>

// In sanitizer builds: the offscreen platform plugin never frees its screen
// objects at exit (the same list as tests/widgets/qt-offscreen.supp, which the
// Qt Test entries get through LSAN_OPTIONS).
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:QObject::QObject\n";
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
