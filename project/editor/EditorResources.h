#ifndef EDITORRESOURCES_H
#define EDITORRESOURCES_H

// Registers the editor's styles compiled into this static library. Safe to call
// more than once; the styles call it themselves before their first load.
void initEditorResources();

#endif // EDITORRESOURCES_H
