#pragma once

// Registers the resources of the project library (built-in board support
// packages, the script language definition). The library is static, so the
// program and the tests call this once before using them.
void zorvProjectInitResources();
