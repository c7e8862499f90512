#pragma once

#include <QCompleter>
#include <QStringList>

class QStandardItemModel;

namespace zorv {
class Bsp;
}

// The words every script completes: keywords, built-in functions, interrupt
// handler names and the macros the compiler predefines.
const QStringList &completionWords();

// Completes the fixed words and, with a board support package, its defines,
// its peripherals and, after a peripheral and a dot, that peripheral's
// registers. Entries are paths joined by dots.
class QZorvExtendedCompleter : public QCompleter
{
    Q_OBJECT
    Q_PROPERTY(QString separator READ separator)

public:
    explicit QZorvExtendedCompleter(QObject *parent = nullptr);
    explicit QZorvExtendedCompleter(QAbstractItemModel *model, QObject *parent = nullptr);

    QString separator() const { return QStringLiteral("."); }

    QString pathFromIndex(const QModelIndex &index) const override;
    QStringList splitPath(const QString &path) const override;

    // Rebuilds the model from the fixed words and the package (may be null) and
    // makes it the completer's model; the previous model is released.
    QStandardItemModel *setBsp(const zorv::Bsp *bsp);
};
