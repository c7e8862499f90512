/*
 * Shows the state of a stopped VM and decides when repeated single steps may end. A loaded
 * disassembly fills the listing, the function table and the source locations. Register values then
 * arrive in updateRegisters, which hands the instruction pointer to setEip; that marks the listing
 * row, looks up and highlights the source range, and ends RunToMain or Next once a new range or
 * the step limit is reached. Stack words are cut from the end of the RAM buffer, so the stack
 * depth has to be set before the RAM size, and both before updateRam.
 */
#include "VyASMDebugger.h"

#include "JsonRead.h"
#include "Preferences.h"
#include "VyASMDebuggerForm.h"
#include "VyDeviceProtocol.h"

#include <DarkMode.h>
#include <QCodeEditor.h>
#include <QMaterialIcon.h>
#include <QSyntaxStyle.h>
#include <ZorvProject.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>

namespace {

// Indexed by the fault code taken from the VM flags: 0 is the first entry and 10 the last. An
// entry put in the middle would rename every code after it.
const char *const ErrorCodeNames[] = {
    "no error",
    "invalid size",
    "invalid BOM",
    "invalid bytecode header",
    "unsupported language revision",
    "invalid vtable",
    "corrupted vtable data",
    "stack overflow",
    "stack corruption",
    "end of file",
    "segmentation fault",
};


void applySourceStyle(QCodeEditor *view, bool dark)
{
    view->setSyntaxStyle(dark ? QSyntaxStyle::darkStyle() : QSyntaxStyle::defaultStyle());
}

// Adds a name and value pair under the group, which owns both items, and returns the value item so
// that updateInfo can rewrite it later without searching the tree.
QStandardItem *appendRow(QStandardItem *group, const QString &name)
{
    auto *value = new QStandardItem(QString());
    group->appendRow({new QStandardItem(name), value});
    return value;
}

} // namespace

VyASMDebugger::VyASMDebugger(QWidget *parent)
    : QWidget(parent)
    , ui(new VyASMDebuggerForm)
{
    // Queued connections and variants need these types registered; the names must match those used
    // in the signal and slot signatures.
    qRegisterMetaType<VyASMDebugger::Mode>("VyASMDebugger::Mode");
    qRegisterMetaType<tvar>("tvar");
    qRegisterMetaType<QVector<tvar>>("QVector<tvar>");

    // Creates the widgets that everything below configures, so it has to come first.
    ui->setupUi(this);
    ui->ramSyncButton->hide();

    m_functionTableModel.attachConfig(ui->vtableViewCfg);
    m_registersModel.attachConfig(ui->registersViewCfg);
    m_ramModel.attachConfig(ui->ramViewCfg);
    m_stackModel.attachConfig(ui->stackViewCfg);

    ui->vtableView->setModel(&m_functionTableModel);
    ui->registersView->setModel(&m_registersModel);
    ui->ramView->setModel(&m_ramModel);
    ui->stackView->setModel(&m_stackModel);
    ui->asmTable->setModel(&m_listingModel);

    // Queued, so the view scrolls after the model change that moved the marker.
    connect(&m_listingModel, &AsmViewModel::rowSelected, this, &VyASMDebugger::scrollListingTo,
            Qt::QueuedConnection);

    ui->registersView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->stackView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->vtableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->ramView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->asmTable->horizontalHeader()->setStretchLastSection(true);

    ui->toolBox->setCurrentIndex(0);
    connect(ui->codeViewCombo, QOverload<int>::of(&QComboBox::activated), this,
            &VyASMDebugger::codeViewActivated);

    QMaterialIcon *icons = QMaterialIcon::instance();
    icons->setButtonIcon(QStringLiteral("expand_less"), ui->runtimeCollapseTool);
    icons->setButtonIcon(QStringLiteral("expand_more"), ui->runtimeExpandTool);
    connect(ui->runtimeCollapseTool, &QToolButton::clicked, ui->runtimeTree, &QTreeView::collapseAll);
    connect(ui->runtimeExpandTool, &QToolButton::clicked, ui->runtimeTree, &QTreeView::expandAll);

    // The page keeps pointers to the value items only to update them; the model owns the groups
    // and their rows, so removing a row would leave its pointer dangling.
    m_flagsModel = new QStandardItemModel(this);
    m_flagsModel->setHorizontalHeaderLabels({tr("Name"), tr("Value")});
    m_vmGroup = new QStandardItem(tr("Virtual Machine Flags"));
    m_flagsModel->appendRow(m_vmGroup);
    m_errorValue = appendRow(m_vmGroup, tr("Error"));
    m_segvValue = appendRow(m_vmGroup, tr("Segv"));
    m_haltValue = appendRow(m_vmGroup, tr("Halt"));
    m_ackValue = appendRow(m_vmGroup, tr("Ack"));
    m_cryptValue = appendRow(m_vmGroup, tr("Crypt"));
    m_otherGroup = new QStandardItem(tr("Other"));
    m_flagsModel->appendRow(m_otherGroup);
    m_levelValue = appendRow(m_otherGroup, tr("Interrupt Level"));
    m_depthValue = appendRow(m_otherGroup, tr("Stack Depth"));

    ui->runtimeTree->setModel(m_flagsModel);
    ui->runtimeTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->runtimeTree->header()->setStretchLastSection(true);

    applyTheme();
    // The filter runs for each event of the editor, and eventFilter picks out the Show event to
    // put the colours chosen by applyTheme on again.
    ui->codeEditor->installEventFilter(this);
}

VyASMDebugger::~VyASMDebugger()
{
    // The views go before the models they show, which are members of the page.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete ui;
}

void VyASMDebugger::setMode(Mode mode)
{
    // Every command of the debug control starts a new count of steps.
    m_stepsWithoutStop = 0;
    // Setting the mode already in force restarts the count above but emits nothing.
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged(mode);
}

// Row 4 is %EIP, the same position updateRegisters reads the instruction pointer from. Rows past
// the seven named ones count from 1, so row 7 becomes REG8.
QString VyASMDebugger::registerName(int row)
{
    static const char *const names[] = {"%EAX", "%EBX", "%ECX", "%EDX", "%EIP", "%EBP", "%ESP"};
    if (row >= 0 && row < 7)
        return QString::fromLatin1(names[row]);
    return QStringLiteral("REG%1").arg(row + 1);
}

// Masks the fault code out of the flags word before using it as an index; the table has 11 names,
// so a code of 11 or more gives "unknown code".
QString VyASMDebugger::errorCodeName(tvar flags)
{
    const tvar code = flags & VyDevice::VmFaultCodeMask;
    if (code < sizeof(ErrorCodeNames) / sizeof(ErrorCodeNames[0]))
        return QString::fromLatin1(ErrorCodeNames[code]);
    return QStringLiteral("unknown code");
}

// The VM reports at most a few hundred words; a damaged record must not make
// the page build millions of rows, so counts are capped.
namespace {
constexpr tvar MaxRegisterRows = 256;
constexpr tvar MaxStackRows = 0x4000;
constexpr tvar MaxRamBytes = 0x100000;
} // namespace

// Every debugger stop reports the sizes again; unchanged ones leave the
// views alone (a rebuilt table lays itself out again, and the RAM view sizes
// its columns to their contents on every change).
void VyASMDebugger::setRamSize(tvar ramSize)
{
    // The stack words lie behind the RAM in the same buffer, four bytes each: 1024 bytes of RAM
    // and 16 stack rows make 1088 bytes. The rows are counted in the stack model, so a depth set
    // after this call would not be included. The sum is made in 64 bits and, with both parts
    // capped, fits an int.
    const qint64 bytes = qint64(qMin(ramSize, MaxRamBytes)) + 4 * qint64(m_stackModel.rowCount());
    if (bytes != m_ramModel.size())
        m_ramModel.resize(int(bytes));
}

void VyASMDebugger::setStackDepth(tvar depth)
{
    // The depth is kept as reported, for the flags tree, while the number of rows is capped;
    // updateRam therefore has to respect both.
    m_stackDepth = depth;
    const int rows = int(qMin(depth, MaxStackRows));
    if (rows == m_stackModel.rowCount())
        return;
    QStringList names;
    names.reserve(rows);
    for (int i = 0; i < rows; ++i)
        names.append(QStringLiteral("V%1").arg(i));
    m_stackModel.setNames(names);
}

void VyASMDebugger::setRegisterCount(tvar count)
{
    const int rows = int(qMin(count, MaxRegisterRows));
    if (rows == m_registersModel.rowCount())
        return;
    QStringList names;
    names.reserve(rows);
    for (int i = 0; i < rows; ++i)
        names.append(registerName(i));
    m_registersModel.setNames(names);
}

// The plain pointer only tells whether a project was set. Reads go through m_projectAlive, which
// turns null by itself when the project is deleted.
void VyASMDebugger::setProject(ZorvProject *project)
{
    // The texts shown stay the listing's, whichever project is open.
    m_project = project;
    m_projectAlive = project;
}

void VyASMDebugger::clearProject()
{
    m_project = nullptr;
    m_projectAlive = nullptr;
    // Forgetting the name makes the next lookup fill the view again, even if it needs a file of
    // the same name.
    m_shownFile.clear();
}

// Clears the machine state, but keeps the listing, its source locations and the stepping mode.
void VyASMDebugger::reset()
{
    m_flags = 0;
    m_stackDepth = 0;
    m_interruptLevel = 0;
    m_functionTableModel.setNames({});
    m_registersModel.setNames({});
    m_ramModel.resize(0);
}

// A setting of 1 forces the light style and 2 the dark one; any other value follows the
// application's dark mode.
bool VyASMDebugger::darkSourceStyleFor(int themeSetting, bool darkMode)
{
    if (themeSetting == 1)
        return false;
    if (themeSetting == 2)
        return true;
    return darkMode;
}

void VyASMDebugger::applyTheme()
{
    const int theme = Preferences::EditorTheme.read(QSettings());
    // The choice is remembered because eventFilter applies it again later without reading the
    // settings.
    m_darkSourceStyle = darkSourceStyleFor(theme, isDarkMode());
    applySourceStyle(ui->codeEditor, m_darkSourceStyle);
}

// The result points into m_locations and is valid only until that list changes. It is null while
// m_current is -1, that is, before a first range has been reached.
const DebugLocation *VyASMDebugger::currentLocation() const
{
    return m_current >= 0 && m_current < m_locations.size() ? &m_locations.at(m_current) : nullptr;
}

// ---- Disassembly document -------------------------------------------------

bool VyASMDebugger::loadDisassembly(const QByteArray &json, const SourceTexts &sources)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Tested before any member is touched, so a refused document leaves the page as it was. A
    // well-formed array also ends here, without a parse error, which is why there are two
    // messages.
    if (!document.isObject()) {
        emit error(parseError.error != QJsonParseError::NoError
                       ? tr("The disassembly cannot be read: %1 at byte %2")
                             .arg(parseError.errorString())
                             .arg(parseError.offset)
                       : tr("The disassembly is not a JSON object"));
        return false;
    }
    const QJsonObject root = document.object();

    QVariantMap table;
    const QJsonObject tableObject = root.value(QLatin1String("table")).toObject();
    for (auto it = tableObject.constBegin(); it != tableObject.constEnd(); ++it)
        table.insert(it.key(), QVariant::fromValue(qulonglong(JsonRead::word(it.value()))));
    m_functionTableModel.setFromMap(table);

    const QJsonArray text = root.value(QLatin1String("text")).toArray();
    const int leftOut = m_listingModel.load(text);
    // Address and mnemonic columns fit their text (measured on the rows in view).
    ui->asmTable->resizeColumnToContents(0);
    ui->asmTable->resizeColumnToContents(1);
    if (leftOut > 0)
        emit error(tr("The disassembly lists %1 instructions; the listing shows the first %2")
                       .arg(text.size())
                       .arg(AsmViewModel::MaxRows));

    // Cleared here as well as in loadDebugSymbols, since an image without a "DS" extension never
    // gets there and would otherwise keep the previous image's locations.
    m_current = -1;
    m_locations.clear();
    // A new image comes with its own texts: the next location shows its
    // file from them, whatever the view showed before.
    m_sources = sources;
    m_shownFile.clear();

    if (root.contains(QLatin1String("extensions"))) {
        const QJsonArray extensions = root.value(QLatin1String("extensions")).toArray();
        for (const QJsonValue &extension : extensions) {
            if (!extension.isObject())
                continue;
            const QJsonObject object = extension.toObject();
            // Only the first "DS" extension counts; the loop ends after it.
            if (object.value(QLatin1String("type")).toString() == QLatin1String("DS")) {
                loadDebugSymbols(object.value(QLatin1String("data")).toObject());
                break;
            }
        }
    }
    // Sent for an image without locations too, with false, so that receivers do not keep the
    // answer for the previous image.
    emit debugsyms(!m_locations.isEmpty());
    return true;
}

void VyASMDebugger::loadDebugSymbols(const QJsonObject &data)
{
    m_files.clear();
    // m_current is an index into the list about to be replaced, so it must not outlive it.
    m_current = -1;
    m_locations.clear();

    const QJsonArray files = data.value(QLatin1String("files")).toArray();
    // An entry that is not a string is kept as an empty name. Dropping it would shift the later
    // files, which the locations refer to by position.
    for (const QJsonValue &file : files)
        m_files.append(file.toString());

    const QJsonArray locations = data.value(QLatin1String("debug_loc")).toArray();
    const int count = qMin(locations.size(), MaxLocations);
    m_locations.reserve(count);
    for (int i = 0; i < count; ++i)
        m_locations.append(DebugLocation::fromJson(locations.at(i)));
    if (locations.size() > count)
        emit error(tr("The disassembly holds %1 source locations; the first %2 are used")
                       .arg(locations.size())
                       .arg(MaxLocations));
}

// ---- Source locations and stepping ----------------------------------------

bool VyASMDebugger::showLocation(tvar eip)
{
    // The false result makes setEip choose the disassembly page when automatic switching is on.
    if (!m_project || m_locations.isEmpty())
        return false;

    // Ranges can nest, so the shortest one holding the address wins: of two matches with lengths
    // 48 and 8, the second is taken. Equal lengths keep the earlier entry. Locations whose file
    // index lies outside m_files are passed over, which keeps the file lookup below in range.
    int found = -1;
    for (int i = 0; i < m_locations.size(); ++i) {
        const DebugLocation &loc = m_locations.at(i);
        if (!loc.contains(eip) || loc.idx >= tvar(m_files.size()))
            continue;
        if (found < 0 || loc.length() < m_locations.at(found).length())
            found = i;
    }
    if (found < 0)
        return false;
    const DebugLocation loc = m_locations.at(found);

    const QString name = m_files.at(int(loc.idx));
    if (name != m_shownFile) {
        // The text the listing was built from, never the file as saved since.
        bool ok = m_sources.contains(name);
        QByteArray bytes = m_sources.value(name);
        if (!ok && m_projectAlive) {
            bytes = m_projectAlive->readItem(name, &ok);
            if (ok)
                m_sources.insert(name, bytes);
        }
        // The text ends at its first NUL byte, if it has one: "abc", NUL, "def" shows as "abc".
        const int nul = bytes.indexOf('\0');
        ui->codeEditor->setPlainText(QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul)));
        // The new text takes the cursor's last format, which may be the highlight.
        QTextCursor all(ui->codeEditor->document());
        all.select(QTextCursor::Document);
        all.setCharFormat(QTextCharFormat());
        // The old span counted positions in the replaced text; kept, it would make
        // highlightLocation clear formats at unrelated places.
        m_highlightStart = m_highlightEnd = 0;
        if (!ok) {
            // The view no longer shows any file: the next lookup reads again,
            // whichever file it needs.
            m_shownFile.clear();
            m_current = -1;
            stopStepping();
            return false;
        }
        m_shownFile = name;
    }

    // A range overlapping the current one counts as no progress: the highlight follows it, but
    // m_current, the mode and the step count stay, so RunToMain or Next goes on. With no current
    // range, the first one found ends the stepping.
    const DebugLocation *current = currentLocation();
    if (current && current->overlaps(loc))
        return highlightLocation(loc);
    // Set before stopStepping, which may emit modeChanged; a directly connected receiver that asks
    // for the current location then gets the new one.
    m_current = found;
    stopStepping();
    return highlightLocation(loc);
}

bool VyASMDebugger::highlightLocation(const DebugLocation &loc)
{
    QTextDocument *document = ui->codeEditor->document();
    // characterCount includes the closing paragraph separator, so the last cursor position is one
    // less; an empty document counts 1 and gives 0.
    const qint64 lastPosition = qMax(document->characterCount() - 1, 0);

    // Remove the previous highlight. Only this function formats the text of
    // the read-only view, so clearing the span it painted last is the same as
    // clearing the whole document, and stays cheap on long files.
    if (m_highlightEnd > m_highlightStart && m_highlightEnd <= lastPosition) {
        QTextCursor previous(document);
        previous.setPosition(m_highlightStart);
        previous.setPosition(m_highlightEnd, QTextCursor::KeepAnchor);
        previous.setCharFormat(QTextCharFormat());
    }
    // Reset before the checks below, so that a range they reject leaves no stale span for the next
    // call.
    m_highlightStart = m_highlightEnd = 0;

    QTextCharFormat format;
    format.setBackground(QBrush(QMaterialIcon::instance()->color(QMaterialIcon::Warning)));

    // Lines beyond the text (or line 0) have no block; columns are kept inside
    // the document so a damaged range cannot point past its end.
    if (loc.fromLine == 0 || loc.toLine == 0 || loc.fromLine > tvar(document->blockCount())
        || loc.toLine > tvar(document->blockCount()))
        return false;
    const QTextBlock first = document->findBlockByNumber(int(loc.fromLine - 1));
    const QTextBlock last = document->findBlockByNumber(int(loc.toLine - 1));
    if (!first.isValid() || !last.isValid())
        return false;
    const auto position = [lastPosition](const QTextBlock &block, tvar column) {
        // In a block starting at position 40, column 5 gives 40 + 5 - 1 = 44. Adding in 64 bits
        // keeps a huge column from wrapping round before it is bounded.
        const qint64 at = qint64(block.position()) + qint64(column) - 1;
        return int(qBound<qint64>(0, at, lastPosition));
    };
    // The compiler counts columns in bytes of the UTF-8 text; the view
    // counts characters.
    const int from = position(first, characterColumn(first.text(), loc.fromColumn));
    // With that block, columns 3 to 6 give positions 42 and 45, which paints columns 3, 4 and 5.
    const int to = position(last, characterColumn(last.text(), loc.toColumn));
    QTextCursor cursor(document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
    // Left selected, the range would be drawn in the selection colours over the highlight.
    cursor.clearSelection();
    // A range running backwards gives from > to; ordering the ends keeps the span test of the next
    // call valid.
    m_highlightStart = qMin(from, to);
    m_highlightEnd = qMax(from, to);
    ui->codeEditor->setTextCursor(cursor);
    ui->codeEditor->ensureCursorVisible();
    return true;
}

// Walks the line adding up the UTF-8 length of each code point until the bytes before the wanted
// column are used up. For the line "é=1" and byte column 3, two bytes come before it; "é" uses
// both and moves index to 1, so the result is 1 + 0 + 1 = 2, the "=".
tvar VyASMDebugger::characterColumn(const QString &line, tvar byteColumn)
{
    if (byteColumn <= 1)
        return byteColumn;
    const qint64 bytes = qint64(byteColumn) - 1;
    qint64 counted = 0;
    int index = 0;
    while (index < line.size() && counted < bytes) {
        const char32_t code = line.at(index).isHighSurrogate() && index + 1 < line.size()
                                  ? QChar::surrogateToUcs4(line.at(index), line.at(index + 1))
                                  : line.at(index).unicode();
        // A surrogate pair is one code point of four UTF-8 bytes but takes two places in the
        // QString, so index moves on by two.
        counted += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        index += code >= 0x10000 ? 2 : 1;
    }
    // Bytes beyond the line's end count one column each, as before.
    return tvar(qMin<qint64>(index + (bytes - counted) + 1, 0xFFFFFFFFLL));
}

// Falls back to Step only from the two modes that repeat single steps; Init, Run and Step stay as
// they are. The count restarts in every case.
void VyASMDebugger::stopStepping()
{
    m_stepsWithoutStop = 0;
    if (m_mode == RunToMain || m_mode == Next) {
        m_mode = Step;
        emit modeChanged(Step);
    }
}

// Runs after showLocation. If that reached a new range, the mode is already Step and nothing is
// counted. Each way of giving up changes the mode before it reports the error, so a receiver of
// the message finds the stepping ended.
void VyASMDebugger::limitStepping()
{
    if (m_mode != RunToMain && m_mode != Next)
        return;
    // Without sources no range can ever become current: stop at once.
    if (!m_project) {
        stopStepping();
        emit error(tr("No project is open, so the source line cannot be followed; "
                      "stepping stopped at the current instruction"));
        return;
    }
    if (m_locations.isEmpty()) {
        stopStepping();
        emit error(tr("The image carries no source locations; "
                      "stepping stopped at the current instruction"));
        return;
    }
    if (++m_stepsWithoutStop >= m_stepLimit) {
        // Copied for the message, because stopStepping sets the counter back to zero.
        const int steps = m_stepsWithoutStop;
        stopStepping();
        emit error(tr("No new source line was reached in %1 instructions; "
                      "stepping stopped at the current instruction")
                       .arg(steps));
    }
}

// The order matters: showLocation may end the stepping, and only a step that did not is counted by
// limitStepping. The first instruction pointer after Init also moves the page to Step.
void VyASMDebugger::setEip(tvar EIP)
{
    m_listingModel.setEip(EIP);
    const bool found = showLocation(EIP);
    if (ui->codeSwitchCheck->isChecked())
        showCodePage(found);
    limitStepping();
    if (m_mode == Init) {
        m_mode = Step;
        emit modeChanged(Step);
    }
}

// Index 0 is the listing and 1 the source in both widgets. Setting the combo box from code does
// not emit activated, so codeViewActivated is not called back.
void VyASMDebugger::showCodePage(bool source)
{
    ui->stackedWidget->setCurrentIndex(source ? 1 : 0);
    ui->codeViewCombo->setCurrentIndex(source ? 1 : 0);
}

void VyASMDebugger::scrollListingTo(int row)
{
    ui->asmTable->scrollTo(m_listingModel.index(row, 0), QAbstractItemView::PositionAtCenter);
}

// ---- Slots fed by the main window -----------------------------------------

void VyASMDebugger::updateRegisters(QVector<tvar> regs)
{
    // Values the model does not accept must not move the instruction pointer either.
    if (!m_registersModel.setValues(regs))
        return;
    if (regs.size() > 4)
        setEip(regs.at(4));
}

void VyASMDebugger::setRam(int offset, QByteArray chunk)
{
    m_ramModel.write(offset, chunk);
}

void VyASMDebugger::updateFlags(tvar flags)
{
    m_flags = flags;
    updateInfo();
}

void VyASMDebugger::updateISR(tvar isr)
{
    m_interruptLevel = isr;
    updateInfo();
}

void VyASMDebugger::updateRam()
{
    const QByteArray &bytes = m_ramModel.bytes();
    const int rows = m_stackModel.rowCount();
    for (int i = 0; tvar(i) < m_stackDepth && i < rows; ++i) {
        // The stack grows down from the end of the buffer: with 1088 bytes, row 0 is read at 1084
        // and row 1 at 1080. A negative offset means the buffer holds no further whole word.
        const qint64 offset = qint64(bytes.size()) - 4 * (qint64(i) + 1);
        if (offset < 0)
            break;
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + offset);
        // Words are little-endian: the bytes 78 56 34 12 give 0x12345678. Reading them as unsigned
        // keeps bytes from 0x80 up from spreading their sign into the higher bits.
        m_stackModel.update(i, tvar(p[0]) | tvar(p[1]) << 8 | tvar(p[2]) << 16 | tvar(p[3]) << 24);
    }
}

void VyASMDebugger::setFlagValue(QStandardItem *item, bool on)
{
    item->setData(on ? tr("on") : tr("off"), Qt::DisplayRole);
    item->setData(QMaterialIcon::instance()->icon(on ? QStringLiteral("check_box")
                                                     : QStringLiteral("check_box_outline_blank")),
                  Qt::DecorationRole);
}

// Rewrites every value item from the stored members. storeFlags, storeInterruptLevel and
// setStackDepth change only those members, so their values appear in the tree at the next call.
void VyASMDebugger::updateInfo()
{
    m_errorValue->setData(errorCodeName(m_flags), Qt::DisplayRole);
    setFlagValue(m_segvValue, m_flags & VyDevice::VmSegvFlag);
    setFlagValue(m_haltValue, m_flags & VyDevice::VmHaltedFlag);
    setFlagValue(m_ackValue, m_flags & VyDevice::VmAckFlag);
    setFlagValue(m_cryptValue, m_flags & VyDevice::VmCryptFlag);
    m_levelValue->setData(QString::number(m_interruptLevel), Qt::DisplayRole);
    m_depthValue->setData(QString::number(m_stackDepth), Qt::DisplayRole);
}

bool VyASMDebugger::eventFilter(QObject *watched, QEvent *event)
{
    // A page built on its own and then placed into a window under the
    // application's style sheet has the source view's palette reset when it is
    // polished there; the style's colours go on again before it is shown.
    if (watched == ui->codeEditor && event->type() == QEvent::Show)
        applySourceStyle(ui->codeEditor, m_darkSourceStyle);
    // The event is only observed and goes on to the editor.
    return QWidget::eventFilter(watched, event);
}

void VyASMDebugger::on_codeEditor_cursorPositionChanged()
{
}

// Connected by connectSlotsByName through its name; renaming the slot or the button's object name
// cuts the link.
void VyASMDebugger::on_ramSyncButton_clicked()
{
    emit syncRam();
}

void VyASMDebugger::codeViewActivated(int idx)
{
    // The source page is opened by hand only when a current range exists to show.
    if (idx == 0)
        ui->stackedWidget->setCurrentIndex(0);
    else if (currentLocation())
        ui->stackedWidget->setCurrentIndex(1);
}
