#pragma once

// Registers the shell's compiled-in resources (application icon, language
// reference, translations, update key); the library is static, so the
// program and the tests call this once an application object exists.
void initShellResources();
