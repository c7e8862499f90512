/*
 * Checks the table models for memory bytes and registers, and the button groups that choose their
 * number format. The model tests fill a model, change it and compare cell texts, headers and the
 * cells named in its change signals, so that views repaint only what is needed. Positions outside
 * a model are ignored, not treated as errors. The last test ties each model to its selector with
 * attachConfig() and drives the pair from both sides.
 */
#include "QRamTableModel.h"
#include "QRamViewConfig.h"
#include "QRegisterTableModel.h"
#include "QRegisterViewConfig.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <climits>

namespace {

// An invalid value also gives an empty text; where that matters, the tests ask isValid() instead.
QString cell(const QAbstractItemModel &model, int row, int column)
{
    return model.data(model.index(row, column)).toString();
}

struct ByteCase
{
    uint8_t value;
    QRamTableModel::Type format;
    const char *text;
};

TEST(RamTableModel, ByteTextsInEveryFormat)
{
    // Binary, octal and hex are padded to 8, 3 and 2 digits, decimal is not. ASCII shows 0x20 to
    // 0x7E as characters and any other tested byte as an escape such as \x0a.
    const ByteCase cases[] = {
        {0x00, QRamTableModel::Bin, "00000000"},  {0xA5, QRamTableModel::Bin, "10100101"},
        {0x08, QRamTableModel::Oct, "010"},       {0xFF, QRamTableModel::Oct, "377"},
        {0x00, QRamTableModel::Dec, "0"},         {0xFF, QRamTableModel::Dec, "255"},
        {0x0A, QRamTableModel::Hex, "0a"},        {0xFF, QRamTableModel::Hex, "ff"},
        {0x41, QRamTableModel::ASCII, "A"},       {0x20, QRamTableModel::ASCII, " "},
        {0x7E, QRamTableModel::ASCII, "~"},       {0x0A, QRamTableModel::ASCII, "\\x0a"},
        {0x7F, QRamTableModel::ASCII, "\\x7f"},   {0xC3, QRamTableModel::ASCII, "\\xc3"},
    };
    for (const ByteCase &c : cases) {
        QRamTableModel model;
        // The size has to come before the write, since bytes outside the window are dropped.
        model.resize(1);
        model.setFormat(c.format);
        model.write(0, QByteArray(1, char(c.value)));
        EXPECT_EQ(cell(model, 0, 0), QString::fromLatin1(c.text))
            << "byte " << int(c.value) << " format " << c.format;
    }
}

TEST(RamTableModel, ResizeFillsWithCharacterZeroAndShapesRows)
{
    QRamTableModel model;
    model.resize(0);
    EXPECT_EQ(model.rowCount(), 0);

    // 20 bytes fill one row of 16 and 4 cells of a second.
    model.resize(20);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 16);
    // New bytes hold the character '0', not the value 0: 48 in decimal, 30 in hex, "0" as ASCII.
    EXPECT_EQ(cell(model, 0, 0), "48");
    // The cells behind the last byte exist in the grid but carry no data.
    for (int column = 0; column < 16; ++column)
        EXPECT_EQ(model.data(model.index(1, column)).isValid(), column < 4) << column;
    model.setFormat(QRamTableModel::Hex);
    EXPECT_EQ(cell(model, 1, 3), "30");
    model.setFormat(QRamTableModel::ASCII);
    EXPECT_EQ(cell(model, 1, 3), "0");
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::EditRole).isValid());

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // 33 bytes need three rows, the last with a single cell. The old rows are taken out and the
    // new ones put in with one signal each.
    model.resize(33);
    EXPECT_EQ(removed.count(), 1);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 2); // rows 0..2
    model.resize(0);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(RamTableModel, WriteSignalsOnlyChangedCellsInsideTheWindow)
{
    QRamTableModel model;
    model.resize(40);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // The fresh window already holds the character '0' everywhere, so this write changes nothing.
    model.write(16, QByteArray("000"));
    EXPECT_EQ(changed.count(), 0) << "equal bytes signal nothing";

    // Offset 16 is row 1, column 0; three changed neighbours come as one signal over columns 0 to
    // 2.
    model.write(16, QByteArray("\x01\x02\x03", 3));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(1, 0));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(1, 2));
    EXPECT_EQ(model.bytes().mid(16, 3), QByteArray("\x01\x02\x03", 3));

    // first and last are the byte offsets, both included, that the write should reach; -1 means
    // none.
    struct Clip
    {
        int offset;
        int length;
        int first;
        int last;
    };
    // Of the bytes 38 to 42 only 38 and 39 lie in a window of 40, and of -2 to 1 only 0 and 1. At
    // INT_MAX a plain offset + length would overflow, and the write must not land at the start of
    // the window.
    const Clip clips[] = {
        {38, 5, 38, 39},      // runs past the end
        {-2, 4, 0, 1},        // starts before the window
        {40, 4, -1, -1},      // just behind
        {INT_MAX, 8, -1, -1}, // no wrap-around
        {INT_MIN, 8, -1, -1},
    };
    for (const Clip &c : clips) {
        changed.clear();
        // Resizing to the same size still refills with '0', which removes the bytes of the case
        // before, and it emits no dataChanged that would upset the count.
        model.resize(40);
        model.write(c.offset, QByteArray(c.length, '\x7f'));
        if (c.first < 0) {
            EXPECT_EQ(changed.count(), 0) << c.offset;
            EXPECT_EQ(model.bytes(), QByteArray(40, '0'));
            continue;
        }
        ASSERT_EQ(changed.count(), 1) << c.offset;
        // With 16 bytes to a row, offset 38 is row 2, column 6.
        EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(c.first / 16, c.first % 16));
        EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(c.last / 16, c.last % 16));
        EXPECT_EQ(model.bytes().count('\x7f'), c.last - c.first + 1);
    }
}

TEST(RamTableModel, UpdateAndHeaders)
{
    QRamTableModel model;
    // 0x10010 bytes make 0x1001 rows, so the last row starts at 0x10000, the first address with
    // five digits.
    model.resize(0x10010);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.update(17, 0xAB);
    // One before the start and one behind the end: neither may signal, which leaves the single
    // signal of offset 17.
    model.update(-1, 1);
    model.update(0x10010, 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(1, 1));
    EXPECT_EQ(cell(model, 1, 1), "171");

    EXPECT_EQ(model.headerData(15, Qt::Horizontal).toString(), "f");
    // Row headers are the address of the first byte, row times 16 in hex with at least four
    // digits; longer ones are not cut.
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), "0010");
    EXPECT_EQ(model.headerData(0x1000, Qt::Vertical).toString(), "10000");
    EXPECT_FALSE(model.headerData(1, Qt::Vertical, Qt::ToolTipRole).isValid());
}

TEST(RamTableModel, SetFormatSignalsOnceAndOnlyOnChange)
{
    QRamTableModel model;
    model.resize(20);
    QSignalSpy formats(&model, &QRamTableModel::formatChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Decimal is the format a new model starts with, so this is no change.
    model.setFormat(QRamTableModel::Dec);
    EXPECT_EQ(formats.count(), 0);
    model.setFormat(QRamTableModel::Bin);
    ASSERT_EQ(formats.count(), 1);
    ASSERT_EQ(changed.count(), 1);
    // A new format alters the text of every byte, so the signal spans the full grid, including the
    // cells of row 1 that hold no byte.
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(1, 15));
    // setProperty() returns true only for a declared property, so this also proves that "format"
    // is one.
    EXPECT_TRUE(model.setProperty("format", QRamTableModel::Hex));
    EXPECT_EQ(model.format(), QRamTableModel::Hex);
}

struct ValueCase
{
    tvar value;
    QRegisterTableModel::Type format;
    const char *text;
};

TEST(RegisterTableModel, ValueTexts)
{
    // Octal gets a leading 0 except for zero itself, so 8 reads "010". Hex is padded to eight
    // digits, and the largest 32-bit value stays unsigned in decimal.
    const ValueCase cases[] = {
        {8, QRegisterTableModel::Oct, "010"},
        {0, QRegisterTableModel::Oct, "0"},
        {0xFFFFFFFFu, QRegisterTableModel::Oct, "037777777777"},
        {0, QRegisterTableModel::Dec, "0"},
        {4294967295u, QRegisterTableModel::Dec, "4294967295"},
        {255, QRegisterTableModel::Hex, "000000ff"},
        {0xDEADBEEFu, QRegisterTableModel::Hex, "deadbeef"},
    };
    for (const ValueCase &c : cases) {
        QRegisterTableModel model;
        model.setNames({"R"}, {c.value});
        model.setFormat(c.format);
        EXPECT_EQ(cell(model, 0, 0), "R");
        EXPECT_EQ(cell(model, 0, 1), QString::fromLatin1(c.text)) << c.value << " " << c.format;
    }
}

TEST(RegisterTableModel, RowsFromNamesMapAndValues)
{
    QRegisterTableModel model;
    // Names decide the number of rows; values that are missing count as 0.
    model.setNames({"A", "B", "C"}, {7});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.value(0), 7u);
    EXPECT_EQ(model.value(1), 0u);
    EXPECT_EQ(model.value(2), 0u);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Value");
    EXPECT_EQ(model.headerData(2, Qt::Vertical).toString(), "2");

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The number of values must match the number of rows. Two for three rows are refused as a
    // whole, leaving the old values and sending no signal.
    EXPECT_FALSE(model.setValues({1, 2}));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.value(0), 7u);
    EXPECT_TRUE(model.setValues({1, 2, 3}));
    ASSERT_EQ(changed.count(), 1);
    // One signal covers the value column from the first to the last row; the names in column 0 are
    // not reported.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(0, 1));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(2, 1));

    model.update(1, 99);
    // Rows 3 and -1 do not exist, so only the update of row 1 adds to the one signal already
    // counted.
    model.update(3, 5);
    model.update(-1, 5);
    EXPECT_EQ(model.value(1), 99u);
    EXPECT_EQ(changed.count(), 2);

    QVariantMap map;
    // A QVariantMap is sorted by key, so the rows come out as ack, bss, main whatever the order of
    // insertion.
    map.insert("main", 119);
    map.insert("ack", -1);
    map.insert("bss", QVariant(qulonglong(4294967295u)));
    model.setFromMap(map);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.name(0), "ack");
    // -1 keeps its bits and becomes the largest unsigned value.
    EXPECT_EQ(model.value(0), 0xFFFFFFFFu);
    EXPECT_EQ(model.name(1), "bss");
    EXPECT_EQ(model.value(1), 4294967295u);
    EXPECT_EQ(model.name(2), "main");

    model.setNames({});
    EXPECT_EQ(model.rowCount(), 0);
    // No values for no rows is a match, not an error.
    EXPECT_TRUE(model.setValues({}));
}

// The selectors and the models follow each other both ways, and a change
// coming from the model stops at the selector.
TEST(FormatSelectors, BoundBothWays)
{
    QRamTableModel ram;
    QRamViewConfig ramConfig;
    ram.attachConfig(&ramConfig);
    QRegisterTableModel regs;
    QRegisterViewConfig regConfig;
    regs.attachConfig(&regConfig);

    // The button ids are the numbers of the format type, so checkedId() can be compared with a
    // format directly. Attaching leaves both models at decimal.
    EXPECT_EQ(ramConfig.group()->checkedId(), int(QRamTableModel::Dec));
    EXPECT_EQ(regConfig.group()->checkedId(), int(QRegisterTableModel::Dec));

    struct RamButton
    {
        const char *name;
        const char *text;
        QRamTableModel::Type type;
    };
    // Decimal comes last because the model starts with it: this way each click is a real change,
    // and five clicks give five selected signals.
    const RamButton ramButtons[] = {{"binTool", "2", QRamTableModel::Bin},
                                    {"octTool", "8", QRamTableModel::Oct},
                                    {"hexTool", "16", QRamTableModel::Hex},
                                    {"asciiTool", "A", QRamTableModel::ASCII},
                                    {"decTool", "10", QRamTableModel::Dec}};
    QSignalSpy ramSelected(&ramConfig, &QRamViewConfig::selected);
    for (const RamButton &b : ramButtons) {
        // Buttons are found by object name, so renaming one in the selector breaks this lookup.
        auto *button = ramConfig.findChild<QAbstractButton *>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), QString::fromLatin1(b.text));
        button->click();
        EXPECT_EQ(ram.format(), b.type) << b.name;
        EXPECT_TRUE(button->isChecked());
    }
    EXPECT_EQ(ramSelected.count(), 5);

    ramSelected.clear();
    // Each format differs from the one before, so the model signals every time and the selector
    // has to follow without sending selected itself.
    for (QRamTableModel::Type type : {QRamTableModel::Hex, QRamTableModel::ASCII, QRamTableModel::Bin}) {
        ram.setFormat(type);
        EXPECT_EQ(ramConfig.group()->checkedId(), int(type));
    }
    EXPECT_EQ(ramSelected.count(), 0) << "model changes do not come back";
    // A type without a button (7 is the largest value the type holds).
    ramConfig.select(QRamTableModel::Type(7));
    // The button from the last step of the loop, binary, stays checked.
    EXPECT_EQ(ramConfig.group()->checkedId(), int(QRamTableModel::Bin));

    const struct
    {
        const char *name;
        QRegisterTableModel::Type type;
    } regButtons[] = {{"hexTool", QRegisterTableModel::Hex},
                      {"octTool", QRegisterTableModel::Oct},
                      {"decTool", QRegisterTableModel::Dec}};
    // Ends with decimal, which the click on the current format below relies on.
    for (const auto &b : regButtons) {
        auto *button = regConfig.findChild<QAbstractButton *>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        button->click();
        EXPECT_EQ(regs.format(), b.type) << b.name;
    }
    // Created after the loop so that it counts only the clicks and changes that follow.
    QSignalSpy regFormats(&regs, &QRegisterTableModel::formatChanged);
    regConfig.findChild<QAbstractButton *>("decTool")->click();
    EXPECT_EQ(regFormats.count(), 0) << "clicking the current format changes nothing";
    // The other direction: a change made in the model moves the checked button.
    regs.setFormat(QRegisterTableModel::Hex);
    EXPECT_EQ(regConfig.group()->checkedId(), int(QRegisterTableModel::Hex));
}

} // namespace
