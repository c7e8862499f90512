#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

class QAbstractButton;

// Pixel helpers for checking icons drawn from a font: which glyph was drawn
// (by comparing with a reference rendering) and in which colour.
namespace IconProbe {

// The glyph drawn as the icon engine draws it: centred, pixel size 0.8 x height.
QImage renderGlyph(const QString &family, ushort codepoint, const QSize &size, const QColor &color);
// The icon as an image in one mode and state.
QImage iconImage(const QIcon &icon, const QSize &size, QIcon::Mode mode = QIcon::Normal,
                 QIcon::State state = QIcon::Off);
// The icon of a button as the button shows it (mode by enabled, state by checked).
QImage buttonIconImage(const QAbstractButton *button);
// The pen colour: the most frequent colour among the most opaque pixels,
// made opaque; invalid when nothing was drawn.
QColor inkColor(const QImage &image);
// Whether anything at all was drawn.
bool hasInk(const QImage &image);
// Same size and pixels after conversion to one format.
bool sameImage(const QImage &a, const QImage &b);

} // namespace IconProbe
