// Fuzz target: the disassembly document (velmora-zdb -j -d) as the debugger
// reads it: the function table, the instruction listing with every cell
// the views ask for, and the source locations of the debug extension.

#include "AsmViewModel.h"
#include "DebugLocation.h"
#include "JsonRead.h"
#include "QRegisterTableModel.h"
#define ZORV_FUZZ_QT_JSON
#include "QtFuzzSupport.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <sanitizer/lsan_interface.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// Every cell and role a table view paints, within a bound.
void paintAll(const QAbstractItemModel &model)
{
    const int rows = qMin(model.rowCount(), 512);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            for (int role : {int(Qt::DisplayRole), int(Qt::BackgroundRole), int(Qt::ToolTipRole)})
                model.data(model.index(row, column), role);
    for (int section = 0; section < model.columnCount(); ++section)
        model.headerData(section, Qt::Horizontal, Qt::DisplayRole);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The listing paints with the theme's colours: a GUI application,
    // without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the platform keeps for the whole process (fonts, theme) is not a leak.
    __lsan_disable();
    static int argc = 1;
    static char *argv[] = {const_cast<char *>("fuzz_disassembly_listing"), nullptr};
    new QApplication(argc, argv);
    // Fonts and theme colours load once, on first use: here rather than in
    // the first input, where they would count as a leak.
    static const char warmUp[] = R"({"table": {"main": 1}, "text": [{"EIP": 0, "opname": "nop", "args": ["1", 2]}]})";
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(warmUp), sizeof warmUp - 1);
    __lsan_enable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size));
    if (!document.isObject())
        return 0;
    const QJsonObject root = document.object();

    QVariantMap table;
    const QJsonObject tableObject = root.value(QLatin1String("table")).toObject();
    for (auto it = tableObject.constBegin(); it != tableObject.constEnd(); ++it)
        table.insert(it.key(), QVariant::fromValue(qulonglong(JsonRead::word(it.value()))));
    QRegisterTableModel functions;
    functions.setFromMap(table);
    fuzz::require(functions.rowCount() == table.size());
    for (auto format : {QRegisterTableModel::Oct, QRegisterTableModel::Dec, QRegisterTableModel::Hex}) {
        functions.setFormat(format);
        paintAll(functions);
    }

    const QJsonArray text = root.value(QLatin1String("text")).toArray();
    AsmViewModel listing;
    // A small cap as well as the real one, so the cut is reached.
    const int leftOut = listing.load(text, 8);
    fuzz::require(leftOut == qMax(0, text.size() - 8) && listing.rowCount() == qMin(text.size(), 8));
    fuzz::require(listing.load(text) == 0 && listing.rowCount() == text.size());
    paintAll(listing);
    // The program counter walks the listing's addresses, and one outside it.
    for (int row = 0; row < listing.rowCount() && row < 64; ++row) {
        const tvar eip = listing.row(row).eip;
        listing.setEip(eip);
        const int found = listing.rowOf(eip);
        fuzz::require(found >= 0 && found < listing.rowCount() && listing.row(found).eip == eip);
    }
    listing.setEip(tvar(-1));
    paintAll(listing);

    for (const QJsonValue &extension : root.value(QLatin1String("extensions")).toArray()) {
        const QJsonObject object = extension.toObject();
        if (object.value(QLatin1String("type")).toString() != QLatin1String("DS"))
            continue;
        const QJsonArray locations = object.value(QLatin1String("data")).toObject().value(QLatin1String("debug_loc")).toArray();
        DebugLocation previous;
        for (const QJsonValue &value : locations) {
            const DebugLocation location = DebugLocation::fromJson(value);
            location.contains(location.start);
            location.length();
            location.overlaps(previous);
            previous = location;
        }
        break;
    }
    return 0;
}
