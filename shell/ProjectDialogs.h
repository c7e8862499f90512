#ifndef PROJECTDIALOGS_H
#define PROJECTDIALOGS_H

#include "ZorvProjectWindow.h"

class QWidget;

// Asks the project window's questions and file choices through the
// application's one dialog hook, so they are answered like every other box.
ZorvProjectDialogAnswer answerProjectDialog(QWidget *parent, const ZorvProjectDialog &dialog);

#endif // PROJECTDIALOGS_H
