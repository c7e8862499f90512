#pragma once

#include <QProxyStyle>

// Group box titles drawn whole, whatever the language. Fusion, among other
// styles, gives a title the width of its glyphs' ink plus two pixels, which
// for many texts (Cyrillic ones above all) is a few pixels less than the
// text's advance, and the title's last letter is cut off. This style keeps the
// title's box at least as wide as the text and leaves the rest to its base.
class GroupBoxTitleStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget) const override;
};

// Wraps the application's current style in a GroupBoxTitleStyle, once. Call
// it after the look is set up: a later QApplication::setStyle replaces it.
// Without an application object it does nothing.
void fitGroupBoxTitles();
