/*
 * Completes dotted names over a two-level tree: words, defines and peripherals at the top,
 * registers below their peripheral. setBsp() builds the tree, splitPath() cuts the typed text into
 * one part per level, and pathFromIndex() joins a chosen entry back into text. Both directions use
 * separator(), so they stay inverse to each other.
 */
#include "QZorvExtendedCompleter.h"

#include "Bsp.h"

#include <QStandardItemModel>

const QStringList &completionWords()
{
    static const QStringList words = {
        // Keywords and the one type.
        "var", "break", "case", "continue", "default", "do", "else", "for", "goto", "if",
        "return", "switch", "while", "sizeof", "in",
        // Interrupt handlers and machine built-ins.
        "_exti", "_msg", "_ack", "_segv", "__disable_irq", "__enable_irq", "halt", "nop",
        // Library functions.
        "memcpy", "memset", "stoi", "sprintf", "contains", "delay", "sleep", "timer", "tstop",
        "resume",
        // Predefined macros, spelled as the compiler defines them.
        "__DATE__", "__TIME__", "__ZORV__", "__ZORV_VERSION", "__VERSION__", "__ABI__",
        "__ORDER_LITTLE_ENDIAN__", "__ORDER_BIG_ENDIAN__", "__BYTE_ORDER__",
    };
    return words;
}

// No model is set here, so nothing is completed until setBsp() or setModel() supplies one.
QZorvExtendedCompleter::QZorvExtendedCompleter(QObject *parent)
    : QCompleter(parent)
{
    setCaseSensitivity(Qt::CaseSensitive);
    setWrapAround(true);
}

QZorvExtendedCompleter::QZorvExtendedCompleter(QAbstractItemModel *model, QObject *parent)
    : QCompleter(model, parent)
{
    setCaseSensitivity(Qt::CaseSensitive);
    setWrapAround(true);
}

QString QZorvExtendedCompleter::pathFromIndex(const QModelIndex &index) const
{
    QStringList parts;
    // Climbs from the entry to its root and puts each name in front, so a register CTRL below UART
    // yields "UART.CTRL".
    for (QModelIndex at = index; at.isValid(); at = at.parent())
        parts.prepend(model()->data(at, Qt::DisplayRole).toString());
    return parts.join(separator());
}

QStringList QZorvExtendedCompleter::splitPath(const QString &path) const
{
    // Empty parts must be kept: "UART." becomes "UART" and an empty part, which moves the
    // completion down to the registers and matches them all.
    return path.split(separator(), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

// The returned model belongs to the completer and is deleted when the next call replaces it, so
// callers should not hold on to it.
QStandardItemModel *QZorvExtendedCompleter::setBsp(const zorv::Bsp *bsp)
{
    auto *model = new QStandardItemModel(this);
    for (const QString &word : completionWords())
        model->appendRow(new QStandardItem(word));
    if (bsp) {
        for (const std::string &define : bsp->defineNames())
            model->appendRow(new QStandardItem(QString::fromStdString(define)));
        for (const std::string &peripheral : bsp->peripheralNames()) {
            auto *item = new QStandardItem(QString::fromStdString(peripheral));
            // Registers become child rows, which is why they are offered only after their
            // peripheral and a dot, not among the top-level words.
            for (const std::string &reg : bsp->registerNames(peripheral))
                item->appendRow(new QStandardItem(QString::fromStdString(reg)));
            model->appendRow(item);
        }
    }
    setModel(model);
    return model;
}
