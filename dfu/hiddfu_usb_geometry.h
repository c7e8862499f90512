#pragma once

#include <QtGlobal>

// Image bytes carried by one USB data report (report id 2: seven zero bytes,
// then the image bytes).
constexpr int UsbReportBlock = 56;
// Raw bytes per transfer on the vendor bulk interface.
constexpr int UsbBulkBlock = 512;

// Flash the USB report path touches for an image of length bytes: every
// report writes a whole block.
inline quint64 usbReportSpan(quint64 length)
{
    return (length + UsbReportBlock - 1) / UsbReportBlock * UsbReportBlock;
}
