/*
 * Turns a device's auxiliary text into a label-to-pin map and an HTML table in one pass. Each
 * entry becomes a table row; a single pin or a range also goes into the map, while an entry that
 * cannot be read is shown escaped in a cell across the pin and label columns and stays out of the
 * map.
 */
#include "VyGPIOPinMap.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace {

QString cell(const QString &text)
{
    return QStringLiteral("<td align=\"center\">") + text.toHtmlEscaped() + QStringLiteral("</td>");
}

QString unreadCell(const QString &part)
{
    return QStringLiteral("<td align=\"center\" colspan=2>") + part.toHtmlEscaped() + QStringLiteral("</td>");
}

} // namespace

QString VyGPIOPinMap::build(const QString &auxText, QMap<QString, QString> *map)
{
    map->clear();
    // Empty parts are dropped, so a trailing ";" makes no row and uses up no row number.
    const QStringList parts = auxText.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QString html = QStringLiteral("<br>") + tr("GPIO Mapping") + QStringLiteral(":<br><br><table><tr><th>") +
                   tr("Number") + QStringLiteral("</th><th>") + tr("Pin") + QStringLiteral("</th><th>") +
                   tr("Label") + QStringLiteral("</th></tr>");
    // Anchored at both ends, so a field with anything after the second number, such as "PB0-7x",
    // does not match.
    static const QRegularExpression range(QStringLiteral("\\A([A-Za-z]+)(\\d+)\\-(\\d+)\\z"));
    static const QRegularExpression trailingDigits(QStringLiteral("\\d+\\z"));

    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        html += QStringLiteral("<tr><td align=\"center\">") + QString::number(i) + QStringLiteral("</td>");
        const QStringList fields = part.split(QLatin1Char('/'));
        if (fields.size() != 2) {
            html += unreadCell(part);
        } else if (!fields.at(0).contains(QLatin1Char('-'))) {
            // A label that occurs twice keeps the later pin, because insert replaces the earlier
            // value.
            map->insert(fields.at(1), fields.at(0));
            html += cell(fields.at(0)) + cell(fields.at(1));
        } else {
            const QRegularExpressionMatch match = range.match(fields.at(0));
            bool firstOk = false;
            bool lastOk = false;
            // Without a match firstOk stays false, as it does for a number too large for 64 bits,
            // and the entry ends up as unread.
            const qlonglong first = match.hasMatch() ? match.captured(2).toLongLong(&firstOk) : 0;
            const qlonglong last = match.hasMatch() ? match.captured(3).toLongLong(&lastOk) : 0;
            const QString &label = fields.at(1);
            const QRegularExpressionMatch digits = trailingDigits.match(label);
            bool startOk = true;
            // "D4" splits into the prefix "D" and start 4. A label without digits at its end is
            // kept whole and numbered from 0.
            const qlonglong start = digits.hasMatch() ? digits.captured(0).toLongLong(&startOk) : 0;
            const QString labelPrefix = digits.hasMatch() ? label.left(digits.capturedStart(0)) : label;
            // A range the device cannot mean (numbers beyond any port, or
            // more pins than a port has) is shown as sent and not mapped.
            if (!firstOk || !lastOk || !startOk || last - first >= MaxRangePins || start > (1LL << 40)) {
                html += unreadCell(part);
            } else {
                // For "PB0-7/D4" this maps D4 to PB0 and so on up to D11 at PB7, since 4 + 7 - 0
                // is 11.
                for (qlonglong n = first; n <= last; ++n) {
                    const QString pin = match.captured(1) + QString::number(n);
                    const QString name = labelPrefix + QString::number(start + n - first);
                    map->insert(name, pin);
                    html += cell(pin) + cell(name);
                }
            }
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    return html;
}
