#pragma once

#include <functional>

class QDialog;

// Runs one modal dialog and returns its result. The updater's windows run
// every message box and file dialog through such a hook; by default it is
// QDialog::exec, and tests put in one that answers the dialog.
using DfuDialogHook = std::function<int(QDialog *dialog)>;

// The hook new updater windows start with, and the one the stand-alone run
// mode uses for its own message; an empty hook means QDialog::exec.
void setDefaultDfuDialogHook(const DfuDialogHook &hook);
DfuDialogHook defaultDfuDialogHook();
int runDfuDialog(const DfuDialogHook &hook, QDialog *dialog);
