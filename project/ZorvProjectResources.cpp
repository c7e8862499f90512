#include "ZorvProjectResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside of any namespace.
static void initProjectResources()
{
    Q_INIT_RESOURCE(project);
}

void zorvProjectInitResources()
{
    static bool done = false;
    if (!done) {
        initProjectResources();
        done = true;
    }
}
