/*
 * Q_INIT_RESOURCE must be used outside any namespace, hence the global helper.
 */
#include "DfuResources.h"

#include <QtGlobal>

static void initDfuResourcesOutsideNamespace()
{
    Q_INIT_RESOURCE(dfu);
}

void initDfuResources()
{
    initDfuResourcesOutsideNamespace();
}
