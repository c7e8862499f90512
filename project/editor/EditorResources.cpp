#include "EditorResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerEditorQrc()
{
    Q_INIT_RESOURCE(editor);
}

void initEditorResources()
{
    static bool registered = false;
    if (!registered) {
        registerEditorQrc();
        registered = true;
    }
}
