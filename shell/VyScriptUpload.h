#pragma once

// The size rules of a script upload, free of windows and devices.
//
// A device that runs scripts receives the image padded with zero bytes to a
// multiple of 4, in chunks whose 16-bit argument is the byte offset; the
// configuration record and the padded image together must fit in the room
// the device reported. Both checks are made before anything is sent, so a
// refused image leaves the device untouched.

#include <QtGlobal>

namespace VyScriptUpload {

// Chunk offsets are 16 bits: the largest image a device can be sent.
constexpr quint32 MaxImageSize = 0x10000;

// The image length as written: rounded up to 4 for a script device.
quint32 paddedSize(quint32 imageLength, bool scriptDevice);

struct Check
{
    enum Result { Fits, TooLarge, OutOfMemory };
    Result result = Fits;
    quint32 writtenSize = 0; // padded image size
    quint64 overflow = 0;    // OutOfMemory: bytes beyond the room
};

// configSize + scriptRoom is what the device holds; configLength the bytes
// of the configuration record written before the script.
Check check(quint32 imageLength, bool scriptDevice, quint32 configSize, quint32 scriptRoom, quint32 configLength);

} // namespace VyScriptUpload
