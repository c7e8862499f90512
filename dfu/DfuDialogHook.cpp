/*
 * Keeps one process-wide default hook, handed out as a copy, so changing it later leaves hooks
 * already fetched as they were.
 */
#include "DfuDialogHook.h"

#include <QDialog>

namespace {

DfuDialogHook &defaultHook()
{
    static DfuDialogHook hook;
    return hook;
}

} // namespace

void setDefaultDfuDialogHook(const DfuDialogHook &hook)
{
    defaultHook() = hook;
}

DfuDialogHook defaultDfuDialogHook()
{
    return defaultHook();
}

int runDfuDialog(const DfuDialogHook &hook, QDialog *dialog)
{
    if (hook)
        return hook(dialog);
    return dialog->exec();
}
