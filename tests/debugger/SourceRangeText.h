#pragma once

// The source text a debug location covers, and the text the debugger's
// source view highlights, for the tests of the debugger page and of the main
// window's debugging.

#include "DebugLocation.h"
#include "QMaterialIcon.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QVector>

// Cut from the UTF-8 bytes of a source by the location's lines and byte
// columns; empty when they lie outside it.
inline QString byteRangeText(const QByteArray &source, const DebugLocation &loc)
{
    const QList<QByteArray> lines = source.split('\n');
    int offset = 0;
    int from = -1;
    int to = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (tvar(i + 1) == loc.fromLine)
            from = offset + int(loc.fromColumn) - 1;
        if (tvar(i + 1) == loc.toLine)
            to = offset + int(loc.toColumn) - 1;
        offset += lines.at(i).size() + 1;
    }
    return from < 0 || to < from ? QString() : QString::fromUtf8(source.mid(from, to - from));
}

// The text a source view highlights (the warning-coloured characters); a
// line break between two highlighted lines belongs to the highlight.
inline QString highlightedText(const QTextEdit *editor)
{
    const QColor mark = QMaterialIcon::instance()->color(QMaterialIcon::Warning);
    QTextDocument *document = editor->document();
    QVector<bool> marked(document->characterCount(), false);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QBrush background = fragment.charFormat().background();
            if (background.style() != Qt::NoBrush && background.color() == mark)
                for (int i = 0; i < fragment.length(); ++i)
                    marked[fragment.position() + i] = true;
        }
    }
    const QString plain = editor->toPlainText();
    QString text;
    for (int i = 0; i < plain.size(); ++i) {
        const bool separator = plain.at(i) == QLatin1Char('\n') && i > 0 && i + 1 < plain.size()
                            && marked[i - 1] && marked[i + 1];
        if (marked[i] || separator)
            text.append(plain.at(i));
    }
    return text;
}
