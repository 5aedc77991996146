/*
 * Each reader picks the dark or the light value of one named colour at the moment it is called;
 * nothing is cached. Derived colours such as the hint colour are built from other readers, so they
 * follow the scheme with them.
 */
#include "app/theme/theme_colors.h"

namespace {
QColor withOpacity(QRgb rgb, qreal opacity) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(opacity);
    return c;
}
QColor pick(const QColor& dark, const QColor& light) {
    return isDarkMode ? dark : light;
}
} // namespace

using namespace MaterialColors;

QColor ThemeColors::appBarColor() {
    // The light bar is the blue primary at 70% over the page gradient.
    return pick(withOpacity(0xFF0F1E32, 0.9), withOpacity(blue, 0.7));
}
QColor ThemeColors::bottomNavBarColor() {
    return pick(withOpacity(0xFF142332, 0.9), withOpacity(0xFF9DEDF4, 0.7));
}
QColor ThemeColors::cardBackgroundColor() {
    return pick(withOpacity(0xFF1E2D3C, 0.9), QColor::fromRgba(blue50));
}
QColor ThemeColors::inputBackgroundColor() {
    return pick(withOpacity(0xFF14283C, 0.8), withOpacity(0xFFFFFFFF, 0.7));
}
QColor ThemeColors::panelBackgroundColor() {
    return pick(withOpacity(0xFFFFFFFF, 0.1), withOpacity(0xFFFFFFFF, 0.4));
}
QColor ThemeColors::panelHeaderColor() {
    return pick(withOpacity(0xFF192D46, 0.8), withOpacity(blue100, 0.7));
}
QColor ThemeColors::dialogBorderColor() {
    return pick(QColor::fromRgba(0xFF3C5A78), QColor::fromRgba(blue300));
}
QList<QColor> ThemeColors::dialogGradient() {
    if (isDarkMode)
        return {QColor::fromRgba(0xFF193250), QColor::fromRgba(0xFF23415F)};
    return {QColor::fromRgba(blue), QColor::fromRgba(0xFFC4F1ED)};
}
QColor ThemeColors::infoIconColor() {
    return pick(QColor::fromRgba(0xFF64B4FF), QColor::fromRgba(blue700));
}
QColor ThemeColors::checkboxSideColor() {
    return pick(QColor::fromRgba(0xFF96B4D2), QColor::fromRgba(grey700));
}

QColor ThemeColors::textColor() {
    return pick(QColor::fromRgba(0xFFF0F8FF), QColor(Qt::black));
}
QColor ThemeColors::hintColor() {
    // The text colour at alpha 0x99, 153 of 255, so hints follow the scheme's text colour.
    QColor c = textColor();
    c.setAlpha(0x99);
    return c;
}
QColor ThemeColors::mutedTextColor() {
    return pick(QColor::fromRgba(0xFFB0C4DE), QColor::fromRgba(0xFF424242));
}
QColor ThemeColors::headerTextColor() {
    return pick(QColor(Qt::white), QColor::fromRgba(0xFF0D47A1));
}
QColor ThemeColors::errorTextColor() {
    // Each scheme takes its own red, a lighter one for dark backgrounds.
    return pick(QColor::fromRgba(0xFFFF8A80), QColor::fromRgba(0xFFC62828));
}
QColor ThemeColors::accentColor() {
    // The accent used by the round stepper buttons and the slider fill.
    return pick(QColor::fromRgba(0xFF64B4FF), QColor::fromRgba(blue));
}
QColor ThemeColors::focusColor() {
    // The same pair as the header text: white on dark, deep blue on light.
    return pick(QColor(Qt::white), QColor::fromRgba(0xFF0D47A1));
}
