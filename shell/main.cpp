#include "HIDDfu.h"
#include "RunModes.h"

#include <QString>

namespace {

// One pass of the stand-alone firmware updater; returns the next run mode.
int runUpdaterPass(int argc, char **argv, const QString &transport, const QString &product)
{
    return runDfuMode(argc, argv, transport, product);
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
