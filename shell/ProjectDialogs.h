#pragma once

// The project window's header uses the text edit type without including it.
#include <QTextEdit>

#include "ZorvProjectWindow.h"

class QWidget;

// Asks the project window's questions and file choices through the
// application's one dialog hook, so they are answered like every other box.
ZorvProjectDialogAnswer answerProjectDialog(QWidget *parent, const ZorvProjectDialog &dialog);
