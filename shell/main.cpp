#include "RunModes.h"

#include <QString>

#ifdef ZORV_HAVE_DFU_MODE
#include "HIDDfu.h"
#else
#include <cstdio>
#endif

namespace {

// One pass of the stand-alone firmware updater; returns the next run mode.
int runUpdaterPass(int argc, char **argv, const QString &transport, const QString &product)
{
#ifdef ZORV_HAVE_DFU_MODE
    return runDfuMode(argc, argv, transport, product);
#else
    Q_UNUSED(argc)
    Q_UNUSED(argv)
    Q_UNUSED(transport)
    Q_UNUSED(product)
    std::fputs("ZorvIDE: the firmware updater is not part of this build\n", stderr);
    return RunIde;
#endif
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
