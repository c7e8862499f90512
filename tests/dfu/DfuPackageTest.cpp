/*
 * Checks the package header reader and the decoders of the bootloader status by comparing their
 * results with tables of hand-worked values. Package cases run through readPackage, which also
 * reports where the reader left the stream, since the image is expected to start there. The status
 * tests cover the USB and UART layouts, the refusal of wrong lengths, the error texts and the
 * waiting times derived from the line speed.
 */
#include "DfuPackage.h"
#include "DfuStatus.h"
#include "PackageBuilder.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

struct PackageCase
{
    const char *name;
    QByteArray bytes;
    DfuPackage::Result result;
    quint32 board;
    QString boardName;
    qint64 imageOffset;
    qint64 imageLength;
    // Cleared for a case whose board name is left open; offset and length are still compared.
    bool checkName = true;
};

DfuPackage::Result readPackage(const QByteArray &bytes, DfuPackage *package, qint64 *pos)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const DfuPackage::Result result = DfuPackage::read(&buffer, package);
    *pos = buffer.pos();
    return result;
}

} // namespace

TEST(DfuPackage, HeaderTable)
{
    const QByteArray image = patternImage(100);
    // The explicit length 5 keeps the bytes after the zero; without it the array would end at
    // "AB".
    QByteArray zeroInName = QByteArray("AB\0CD", 5);
    // A name length near the top of the 32-bit range, which would wrap if rounded up or added to
    // in 32 bits. The reader is expected to stop at the end of the file with an empty image.
    QByteArray hugeName = le32Bytes(DfuPackage::Magic) + le32Bytes(7) + le32Bytes(0xFFFFFFF0u) + "QUJD" + image;
    QByteArray longName = le32Bytes(DfuPackage::Magic) + le32Bytes(7) + le32Bytes(40) + "QUJD";
    // The image follows a 12-byte header and the Base64 name, padded to a multiple of 4. "Board-1"
    // has 7 bytes, so 12 Base64 characters and offset 24; a stated length of 6 is padded to 8,
    // giving offset 20.
    const PackageCase cases[] = {
        {"good with name", buildPackage(7, "Board-1", image), DfuPackage::Ok, 7, "Board-1", 24, 100},
        {"no name, 4-byte image", buildPackage(7, QByteArray(), "ABCD"), DfuPackage::Ok, 7, QString(), 12, 4},
        {"name of 6 Base64 bytes skips 2", le32Bytes(DfuPackage::Magic) + le32Bytes(1) + le32Bytes(6) + "QUJDRA" +
             "xx" + image, DfuPackage::Ok, 1, "ABCD", 20, 100},
        {"name of 8 Base64 bytes skips none", buildPackage(2, "ABCDE", image), DfuPackage::Ok, 2, "ABCDE", 20, 100},
        {"name ends at a zero byte", buildPackage(3, zeroInName, image), DfuPackage::Ok, 3, "AB", 20, 100},
        {"15 bytes", QByteArray(15, '\0'), DfuPackage::TooShort, 0, QString(), 0, 0},
        {"empty", QByteArray(), DfuPackage::TooShort, 0, QString(), 0, 0},
        {"big-endian magic", QByteArray::fromHex("424210F0") + le32Bytes(7) + le32Bytes(0) + image,
             DfuPackage::BadMagic, 0, QString(), 0, 0},
        {"other magic", buildPackage(7, "x", image, 0x12345678), DfuPackage::BadMagic, 0, QString(), 0, 0},
        {"name length beyond the file", hugeName, DfuPackage::Ok, 7, QString(), hugeName.size(), 0, false},
        {"name length just beyond the file", longName, DfuPackage::Ok, 7, QString("ABC"), longName.size(), 0},
    };
    for (const PackageCase &c : cases) {
        SCOPED_TRACE(c.name);
        DfuPackage package;
        qint64 pos = -1;
        const DfuPackage::Result result = readPackage(c.bytes, &package, &pos);
        EXPECT_EQ(result, c.result);
        if (result != DfuPackage::Ok)
            continue;
        EXPECT_EQ(package.boardId, c.board);
        if (c.checkName) {
            EXPECT_EQ(package.boardName, c.boardName);
            // QString compares a null and an empty string as equal, so a missing name needs this
            // separate check.
            EXPECT_EQ(package.boardName.isNull(), c.boardName.isNull());
        }
        EXPECT_EQ(package.imageOffset, c.imageOffset);
        EXPECT_EQ(pos, c.imageOffset);
        EXPECT_EQ(package.imageLength, c.imageLength);
    }
}

TEST(DfuStatus, UsbReportTable)
{
    // Limits above 0x08000000 are expected with that base taken off: 0x08010000 reads as 0x10000.
    // The base itself and smaller values stay as sent.
    struct Case
    {
        quint32 limitSent;
        quint32 limitRead;
    } cases[] = {{0x08010000, 0x10000}, {0x08000000, 0x08000000}, {0x20000, 0x20000}, {0xFFFFFFFF, 0xF7FFFFFF}};
    for (const Case &c : cases) {
        const QByteArray report = QByteArray::fromHex("0203") + le32Bytes(0x38) + le32Bytes(c.limitSent) +
                                  le32Bytes(0xB0A4D);
        DfuStatus status;
        ASSERT_TRUE(decodeUsbDfuStatus(report, &status));
        EXPECT_EQ(status.state, 2);
        EXPECT_EQ(status.error, 3);
        EXPECT_EQ(status.address, 0x38u);
        EXPECT_EQ(status.limit, c.limitRead);
        EXPECT_EQ(status.board, 0xB0A4Du);
    }
    DfuStatus untouched;
    untouched.board = 99;
    // A full report has 14 bytes: two single bytes and three 32-bit values. One byte less must be
    // refused without changing the output.
    EXPECT_FALSE(decodeUsbDfuStatus(QByteArray(13, '\0'), &untouched));
    EXPECT_EQ(untouched.board, 99u);
}

TEST(DfuStatus, UartReplyTable)
{
    const QByteArray reply = QByteArray::fromHex("030100") + le32Bytes(248) + le32Bytes(0x08010000) + le32Bytes(5);
    DfuStatus status;
    ASSERT_TRUE(decodeUartDfuStatus(reply, &status));
    EXPECT_EQ(status.state, 1);
    EXPECT_EQ(status.address, 248u);
    EXPECT_EQ(status.limit, 0x08010000u); // taken as sent on this line
    EXPECT_EQ(status.board, 5u);
    // The UART reply is exactly 15 bytes, three single ones and three 32-bit values, so both 14
    // and 16 are refused.
    EXPECT_FALSE(decodeUartDfuStatus(reply.left(14), &status));
    EXPECT_FALSE(decodeUartDfuStatus(reply + "x", &status));
}

TEST(DfuStatus, TextsAndTimings)
{
    EXPECT_EQ(dfuStatusText(0), "no error");
    EXPECT_EQ(dfuStatusText(5), "write to non-erased area");
    EXPECT_EQ(dfuStatusText(8), "overrun");
    // 8 is the last code with its own text; 9 and 255 check both ends of the range beyond it.
    EXPECT_EQ(dfuStatusText(9), "unknown error");
    EXPECT_EQ(dfuStatusText(255), "unknown error");
    // The expected reply waits agree with 4000000 divided by the line speed, fraction dropped:
    // 4000000 / 9600 = 416.7 gives 416.
    EXPECT_EQ(uartReplyWaitMs(115200), 34);
    EXPECT_EQ(uartReplyWaitMs(9600), 416);
    EXPECT_EQ(uartDiscoveryWindowMs(115200), 43);
    EXPECT_EQ(uartDiscoveryWindowMs(9600), 521);
    EXPECT_EQ(uartDiscoveryWindowMs(0), 43); // no line speed: the default one
    // Line speeds past the divisions' dividends still wait
    EXPECT_EQ(uartReplyWaitMs(4000000), 1);
    // The same division would give 0 here, which would mean no wait, so 1 ms is the least
    // expected.
    EXPECT_EQ(uartReplyWaitMs(12000000), 1);
    EXPECT_EQ(uartDiscoveryWindowMs(12000000), 1);
}
