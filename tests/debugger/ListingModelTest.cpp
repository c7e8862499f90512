/*
 * Checks the listing model and the debug location type against small JSON texts. The listing tests
 * load arrays of instructions, move the program counter and compare cell texts, marked rows and
 * signals. The location tests compare ranges and read one from an object with faulty fields. In
 * both, a number that is not whole or does not fit reads as 0 instead of failing, while -1 reads
 * as the largest 32-bit value.
 */
#include "AsmViewModel.h"
#include "DebugLocation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Invalid JSON gives an empty array here, not an error, so a slip in a literal shows up as missing
// rows.
QJsonArray parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

// A cell without data and a cell with an empty text look the same in this list.
QStringList rowTexts(const AsmViewModel &model, int row)
{
    QStringList texts;
    for (int column = 0; column < 3; ++column)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

TEST(ListingModel, CellTextsFromInstructionObjects)
{
    AsmViewModel model;
    model.load(parse(R"([
        {"EIP":28,"opcode":5,"opname":"","args":[]},
        {"EIP":36,"opcode":235,"opname":"stos","args":["%EAX","2"]},
        {"EIP":4294967295,"opcode":-1,"opname":7,"args":[12,true,null,"x"]},
        {"EIP":1.5,"opcode":"3","args":"not an array"},
        "not an object"])"));
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 3);
    // Addresses have eight hex digits (28 is 0x1c) and opcodes at least two. With a name, the code
    // moves into brackets, as 235 does in "stos (0xeb)".
    EXPECT_EQ(rowTexts(model, 0), (QStringList{"0x0000001c", "0x05", ""}));
    EXPECT_EQ(rowTexts(model, 1), (QStringList{"0x00000024", "stos (0xeb)", "%EAX, 2"}));
    // Outside the signed 32-bit range or not whole: 0; other types: empty.
    EXPECT_EQ(rowTexts(model, 2), (QStringList{"0x00000000", "0xffffffff", "12, , , x"}));
    // The text "3" is not taken as a number, and a string in place of the argument array gives no
    // arguments. The entry that is no object still takes up a row with the same texts.
    EXPECT_EQ(rowTexts(model, 3), (QStringList{"0x00000000", "0x00", ""}));
    EXPECT_EQ(rowTexts(model, 4), (QStringList{"0x00000000", "0x00", ""}));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Address");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Arguments");
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
}

TEST(ListingModel, ProgramCounterMarksItsRows)
{
    AsmViewModel model;
    model.load(parse(R"([{"EIP":4},{"EIP":8},{"EIP":8},{"EIP":12}])"));
    QSignalSpy selected(&model, &AsmViewModel::rowSelected);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    model.setEip(8);
    // Both rows of a repeated address are marked; the view goes to the later one.
    ASSERT_EQ(selected.count(), 1);
    // Rows 1 and 2 both hold address 8, so the later one is row 2.
    EXPECT_EQ(selected.at(0).at(0).toInt(), 2);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(model.index(row, 0).data(Qt::BackgroundRole).isValid(), row == 1 || row == 2) << row;

    model.setEip(8);
    EXPECT_EQ(selected.count(), 1) << "the same address does nothing";

    changed.clear();
    model.setEip(100); // no row: the marker goes, nothing scrolls
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(model.index(2, 0).data(Qt::BackgroundRole).isValid());

    // The counter survives a reload; an address the new listing lacks marks nothing.
    model.setEip(12);
    // Address 12 was in row 3 and is now in row 0, so the marker has to be looked up again on
    // loading.
    model.load(parse(R"([{"EIP":12},{"EIP":16}])"));
    EXPECT_TRUE(model.index(0, 1).data(Qt::BackgroundRole).isValid());
    selected.clear();
    // Address 4 was only in the previous listing; a lookup left over from it would still select a
    // row.
    model.setEip(4);
    EXPECT_EQ(selected.count(), 0);

    model.load(QJsonArray());
    EXPECT_EQ(model.rowCount(), 0);
    // Likewise, 16 was in the listing that has just been emptied.
    model.setEip(16);
    EXPECT_EQ(selected.count(), 0);
}

TEST(ListingModel, LoadIsCapped)
{
    AsmViewModel model;
    QJsonArray text;
    for (int i = 0; i < 10; ++i)
        text.append(QJsonObject{{"EIP", i}});
    // The return value is the number of entries left out: 10 given, 4 kept, 6 dropped.
    EXPECT_EQ(model.load(text, 4), 6);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.rowOf(9), -1);
}

TEST(DebugLocationTest, OverlapAndReading)
{
    const auto loc = [](tvar idx, tvar fl, tvar fc, tvar tl, tvar tc) {
        DebugLocation l;
        l.idx = idx;
        l.fromLine = fl;
        l.fromColumn = fc;
        l.toLine = tl;
        l.toColumn = tc;
        return l;
    };
    const DebugLocation statement = loc(0, 2, 5, 2, 20);
    const struct
    {
        DebugLocation other;
        bool overlaps;
    } cases[] = {
        {loc(0, 2, 9, 2, 12), true},  // inside
        {loc(0, 2, 20, 3, 1), true},  // touches the end
        {loc(0, 1, 1, 2, 5), true},   // touches the start
        {loc(0, 2, 21, 2, 30), false}, // after
        {loc(0, 1, 1, 1, 80), false},  // the line before
        {loc(1, 2, 9, 2, 12), false},  // another file
    };
    for (const auto &c : cases) {
        EXPECT_EQ(statement.overlaps(c.other), c.overlaps);
        // Overlap must not depend on which of the two ranges is asked.
        EXPECT_EQ(c.other.overlaps(statement), c.overlaps);
    }

    const DebugLocation read = DebugLocation::fromJson(QJsonDocument::fromJson(R"(
        {"start":16,"end":2147483648,"idx":-1,"from":{"line":3,"column":2.5},"to":[1]})").object());
    // 2147483648 is one above the signed 32-bit maximum and 2.5 is not whole, so both read as 0.
    // "to" is an array instead of an object, which leaves its line at 0.
    EXPECT_EQ(read.start, 16u);
    EXPECT_EQ(read.end, 0u);
    EXPECT_EQ(read.idx, 0xFFFFFFFFu);
    EXPECT_EQ(read.fromLine, 3u);
    EXPECT_EQ(read.fromColumn, 0u);
    EXPECT_EQ(read.toLine, 0u);
    // With start 16 and end 0 the range is empty and does not even hold its own start.
    EXPECT_FALSE(read.contains(16));
}

} // namespace
