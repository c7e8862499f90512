#pragma once

// Registers the device link's resources (":/device/..."; the udev rules for
// Linux as ":/device/99-zorv-usb.rules"). The library is static, so the
// program calls this once before it reads them.
void initDeviceResources();
