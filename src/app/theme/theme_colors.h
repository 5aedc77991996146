#pragma once

#include "app/theme/global_flags.h"

#include <QColor>
#include <QList>

// The colours of both schemes, chosen at the moment of reading (nothing is cached). Every page
// reads its text and panel colours here, so the two schemes stay one table.
class ThemeColors {
public:
    static QColor appBarColor();
    static QColor bottomNavBarColor();
    static QColor cardBackgroundColor();
    static QColor inputBackgroundColor();
    static QColor panelBackgroundColor();
    static QColor panelHeaderColor();
    static QColor dialogBorderColor();
    static QList<QColor> dialogGradient();
    static QColor infoIconColor();
    static QColor checkboxSideColor();

    // Body text on the page gradient: near-white in the dark scheme, black in the light one.
    static QColor textColor();
    // The hint of an empty text field: the text colour, faded.
    static QColor hintColor();
    // Labels above the fields.
    static QColor mutedTextColor();
    // Titles in the panels' header bars.
    static QColor headerTextColor();
    // Messages under a field.
    static QColor errorTextColor();
    // Ticked boxes, slider handles, the focused field's border.
    static QColor accentColor();
    // The ring around a focused button or slider handle.
    static QColor focusColor();
};

// Material palette shades the views use by name.
namespace MaterialColors {
inline constexpr QRgb blue = 0xFF2196F3;
inline constexpr QRgb blue50 = 0xFFE3F2FD;
inline constexpr QRgb blue100 = 0xFFBBDEFB;
inline constexpr QRgb blue300 = 0xFF64B5F6;
inline constexpr QRgb blue700 = 0xFF1976D2;
inline constexpr QRgb grey700 = 0xFF616161;
inline constexpr QRgb lightBlue = 0xFF03A9F4;
} // namespace MaterialColors
