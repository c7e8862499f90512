/*
 * Colours script text in passes that paint over one another: includes, calls and declarations
 * first, then the rule list, and block comments at the end. The constructor builds the rule list
 * once from the language definition and adds the general patterns after the words. Later passes
 * win, so both the order in highlightBlock() and the order of the appended rules matter.
 */
#include "QZOSHighlighter.h"

#include "QLanguage.h"

#include <QFile>

QZOSHighlighter::QZOSHighlighter(QTextDocument *document)
    : QStyleSyntaxHighlighter(document)
    , includePattern(QStringLiteral(R"(^\s*#\s*include\s*([<"][^:?"<>\|]+[">]))"))
    , functionPattern(QStringLiteral(
          R"(\b([_a-zA-Z][_a-zA-Z0-9]*\s+)?((?:[_a-zA-Z][_a-zA-Z0-9]*\s*::\s*)*[_a-zA-Z][_a-zA-Z0-9]*)(?=\s*\())"))
    , defTypePattern(QStringLiteral(R"(\b([_a-zA-Z][_a-zA-Z0-9]*)\s+[_a-zA-Z][_a-zA-Z0-9]*\s*[;=])"))
    , commentStartPattern(QStringLiteral(R"(/\*)"))
    , commentEndPattern(QStringLiteral(R"(\*/)"))
{
    // If the definition cannot be read, the rule list stays empty; the include, call, declaration
    // and block comment patterns are already set and still work.
    QFile file(QStringLiteral(":/languages/zos.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QLanguage language(&file);
    if (!language.isLoaded())
        return;

    // Sections come in ascending order of name, so a word listed in two of them ends up in the
    // format of the later one.
    for (const QString &section : language.keys()) {
        for (const QString &word : language.names(section))
            rules.append({QRegularExpression(QStringLiteral(R"(\b%1\b)").arg(word)), section});
    }
    // For 0x1F the plain 0 is tried first but fails, as no word boundary lies between 0 and x; the
    // octal form fails too, and the hexadecimal one takes all four characters.
    rules.append({QRegularExpression(QStringLiteral(
                      R"((?<=\b|\s|^)(?:0|[1-9][0-9]*|0[0-7]+|0[xX][0-9a-fA-F]+)(?=\b|\s|$))")),
                  QStringLiteral("Number")});
    rules.append({QRegularExpression(QStringLiteral(R"("[^\n"]*")")), QStringLiteral("String")});
    rules.append({QRegularExpression(QStringLiteral(R"(#[a-zA-Z_]+)")), QStringLiteral("Preprocessor")});
    // Appended last so that a line comment repaints the keywords, numbers and strings found within
    // it.
    rules.append({QRegularExpression(QStringLiteral(R"(//[^\n]*)")), QStringLiteral("Comment")});
}

QZOSHighlighter::~QZOSHighlighter() = default;

// Paints one capture group of every match, with 0 meaning the whole match. A group that took no
// part in a match reports a start of -1 and is skipped.
void QZOSHighlighter::paintMatches(const QRegularExpression &pattern, const QString &text,
                                   int group, const QString &formatName)
{
    const QTextCharFormat format = styleFormat(formatName);
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedStart(group) >= 0)
            setFormat(match.capturedStart(group), match.capturedLength(group), format);
    }
}

void QZOSHighlighter::highlightBlock(const QString &text)
{
    {
        QRegularExpressionMatchIterator matches = includePattern.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // The whole directive is painted first and the file name over it, so in #include <a.h>
            // only <a.h> gets the string format.
            setFormat(match.capturedStart(), match.capturedLength(), styleFormat(QStringLiteral("Preprocessor")));
            setFormat(match.capturedStart(1), match.capturedLength(1), styleFormat(QStringLiteral("String")));
        }
    }
    {
        QRegularExpressionMatchIterator matches = functionPattern.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // For "int foo(" both words first become "Type", then group 2 turns foo into
            // "Function". The pattern also fits a keyword before a bracket, such as "if (", which
            // a word rule repaints when the definition lists it.
            setFormat(match.capturedStart(), match.capturedLength(), styleFormat(QStringLiteral("Type")));
            setFormat(match.capturedStart(2), match.capturedLength(2), styleFormat(QStringLiteral("Function")));
        }
    }
    paintMatches(defTypePattern, text, 1, QStringLiteral("Type"));

    for (const HighlightRule &rule : qAsConst(rules))
        paintMatches(rule.pattern, text, 0, rule.formatName);

    highlightBlockComments(text, commentStartPattern, commentEndPattern, QStringLiteral("Comment"));
}
