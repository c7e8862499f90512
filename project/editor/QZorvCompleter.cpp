/*
 * Loads the words of all sections into one string list model owned by the completer; if the
 * definition cannot be opened or parsed, the constructor returns before setting a model or any
 * option.
 */
#include "QZorvCompleter.h"

#include "QLanguage.h"

#include <QFile>
#include <QStringListModel>

QZorvCompleter::QZorvCompleter(QObject *parent)
    : QCompleter(parent)
{
    QFile file(QStringLiteral(":/languages/zos.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QLanguage language(&file);
    if (!language.isLoaded())
        return;

    QStringList words;
    for (const QString &section : language.keys())
        words += language.names(section);
    setModel(new QStringListModel(words, this));
    setCompletionColumn(0);
    setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    setCaseSensitivity(Qt::CaseSensitive);
    setWrapAround(true);
}
