#pragma once

// Registers the editor's styles compiled into this static library. Safe to call
// more than once; the styles call it themselves before their first load.
void initEditorResources();
