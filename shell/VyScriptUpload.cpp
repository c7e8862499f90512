/*
 * Works out the size an image takes once written, then tests it first against the chunk offset
 * limit and then against the room on the device.
 */
#include "VyScriptUpload.h"

namespace VyScriptUpload {

quint32 paddedSize(quint32 imageLength, bool scriptDevice)
{
    if (!scriptDevice)
        return imageLength;
    // Adding 3 and clearing the two low bits rounds up: 5 becomes 8, while 8 stays 8.
    return quint32((quint64(imageLength) + 3) & ~quint64(3));
}

Check check(quint32 imageLength, bool scriptDevice, quint32 configSize, quint32 scriptRoom, quint32 configLength)
{
    Check result;
    result.writtenSize = paddedSize(imageLength, scriptDevice);
    if (!scriptDevice)
        return result;
    if (result.writtenSize > MaxImageSize) {
        result.result = Check::TooLarge;
        return result;
    }
    // 64-bit sums: neither side may wrap around.
    const quint64 room = quint64(configSize) + scriptRoom;
    const quint64 needed = quint64(result.writtenSize) + configLength;
    if (room < needed) {
        result.result = Check::OutOfMemory;
        // With room for 100 bytes and 108 needed, the overflow is 8.
        result.overflow = needed - room;
    }
    return result;
}

} // namespace VyScriptUpload
