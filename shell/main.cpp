#include "HIDDfu.h"
#include "RunModes.h"
#include "UiLanguages.h"

#include <QApplication>

#include <QString>

namespace {

// One pass of the stand-alone firmware updater, in the interface language
// the IDE uses; returns the next run mode.
int runUpdaterPass(int argc, char **argv, const QString &transport, const QString &product)
{
    return runDfuMode(argc, argv, transport, product,
                      [] { return loadTranslators(*qApp, nullptr, QStringLiteral("lang")); });
}

} // namespace

int main(int argc, char **argv)
{
    QString dfuTransport;
    QString dfuProduct;
    return runModeLoop([&](int mode) {
        if (mode == RunIde)
            return runIde(argc, argv, &dfuTransport, &dfuProduct);
        return runUpdaterPass(argc, argv, dfuTransport, dfuProduct);
    });
}
