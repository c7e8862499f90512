#pragma once

// Names that identify ZorvIDE to the system: they name the settings store,
// the single-instance guard and the update feed, so they are fixed for a build.

#define ZORV_IDE_ORGANISATION "velmora.com"
#define ZORV_IDE_APPLICATION "ZorvIDE"
#define ZORV_IDE_VERSION "0.2.2"
#define ZORV_IDE_ICON ":/zorvide.ico"

// Sets organisation, application name, version and window icon on the
// running application object.
void applyApplicationIdentity();
