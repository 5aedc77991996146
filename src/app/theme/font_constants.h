#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

// A text style: a font and the colour it is drawn in.
struct TextStyle {
    QFont font;
    QColor color;

    // Sizes are in pixels, as the views are laid out in pixels.
    TextStyle withSize(qreal pixelSize) const;
    TextStyle withWeight(QFont::Weight weight) const;
    TextStyle withColor(const QColor& c) const;
    // Applies font and colour to a widget (the colour as its WindowText/Text/ButtonText).
    void applyTo(QWidget* widget) const;
};

class FontConstants {
public:
    // The one shared style: white, size 14, bold, family "RezFontStyleMaster". Users take copies.
    static const TextStyle& rez_GlobalFontStyle();
    // Loads the bundled font and maps the family name onto it; safe to call more than once.
    // Answers the family of the bundled font (empty when it could not be loaded).
    static QString registerFonts();
    // The shared style at a pixel size, unhinted: painted sheets and lists draw the same glyph
    // shapes in every band of an export and at every position.
    static QFont paintedFont(qreal pixels, QFont::Weight weight = QFont::Normal,
                             bool italic = false);
};
