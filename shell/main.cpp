#include "RunModes.h"

#include <QString>

int main(int argc, char **argv)
{
    QString dfuTransport;
    QString dfuProduct;
    return runModeLoop([&](int mode) {
        if (mode == RunIde)
            return runIde(argc, argv, &dfuTransport, &dfuProduct);
        return runDfuMode(argc, argv, &dfuTransport, &dfuProduct);
    });
}
