/*
 * Registers two compiled-in resource collections on the first call; later calls do nothing.
 */
#include "ShellResources.h"

#include <QtGlobal>

static void initShellResourcesOnce()
{
    Q_INIT_RESOURCE(zorv_shell);
    Q_INIT_RESOURCE(zorv_shell_lang);
}

void initShellResources()
{
    static bool done = false;
    if (!done) {
        done = true;
        initShellResourcesOnce();
    }
}
