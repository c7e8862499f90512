/*
 * Pulls the static library's resources in from a global function, as Q_INIT_RESOURCE requires.
 */
#include "DeviceResources.h"

#include <QtGlobal>

void initDeviceResources()
{
    Q_INIT_RESOURCE(zorv_device);
}
