/*
 * Turns glyphs and icons into images and examines their pixels. renderGlyph() makes a reference
 * picture, iconImage() and buttonIconImage() fetch what an icon really shows, and sameImage()
 * compares two such results. inkColor() and hasInk() judge a single image. The functions share no
 * state, but drawing text and making pixmaps need a running GUI application.
 */
#include "IconProbe.h"

#include <QAbstractButton>
#include <QHash>
#include <QPainter>

namespace IconProbe {

QImage renderGlyph(const QString &family, ushort codepoint, const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QFont font(family);
    // Rounded to whole pixels: a height of 20 gives 16, a height of 16 gives 13 from 12.8.
    font.setPixelSize(qRound(0.8 * size.height()));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QString(QChar(codepoint)));
    return image;
}

QImage iconImage(const QIcon &icon, const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return icon.pixmap(size, mode, state).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
}

QImage buttonIconImage(const QAbstractButton *button)
{
    return iconImage(button->icon(), button->iconSize(),
                     button->isEnabled() ? QIcon::Normal : QIcon::Disabled,
                     button->isChecked() ? QIcon::On : QIcon::Off);
}

QColor inkColor(const QImage &image)
{
    // The most covered pixels carry the pen colour; small glyphs may have no
    // fully opaque pixel at all, so take those with the highest alpha.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int topAlpha = 0;
    QHash<QRgb, int> counts;
    for (int y = 0; y < argb.height(); ++y) {
        // The conversion to plain ARGB32 matters here: in premultiplied form, red at alpha 128
        // would be stored as a dark red and counted as that.
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            if (alpha == 0 || alpha < topAlpha)
                continue;
            // A higher alpha makes all earlier counts worthless. With alphas 90, 200, 120, 200,
            // the second pixel clears the first, the third is skipped, and only the two at 200 are
            // counted.
            if (alpha > topAlpha) {
                topAlpha = alpha;
                counts.clear();
            }
            // Forcing alpha to 255 leaves the colour alone as key, so 0x80ff0000 is counted as
            // 0xffff0000.
            ++counts[line[x] | 0xff000000u];
        }
    }
    QRgb best = 0;
    int bestCount = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return bestCount > 0 ? QColor::fromRgb(best) : QColor();
}

bool hasInk(const QImage &image)
{
    // A null image has no rows and therefore no ink.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                return true;
        }
    }
    return false;
}

bool sameImage(const QImage &a, const QImage &b)
{
    // Images of different formats compare as unequal in Qt, hence the common format.
    // Premultiplying also turns every fully transparent pixel into zero, so colour hidden under
    // alpha 0 makes no difference.
    return a.size() == b.size()
        && a.convertToFormat(QImage::Format_ARGB32_Premultiplied)
               == b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace IconProbe
