#ifndef DEBUGGERSOURCEVIEW_H
#define DEBUGGERSOURCEVIEW_H

// The debugger's read-only source view is the code editor of the editor kit
// when the kit is part of the build, else a plain rich-text edit with the same
// document and cursor interface.
#if __has_include(<QCodeEditor.h>)
#include <QCodeEditor.h>
#define ZORV_DEBUGGER_HAS_CODE_EDITOR 1
using DebuggerSourceView = QCodeEditor;
#else
#include <QTextEdit>
#define ZORV_DEBUGGER_HAS_CODE_EDITOR 0
using DebuggerSourceView = QTextEdit;
#endif

#endif // DEBUGGERSOURCEVIEW_H
