/*
 * Builds the style-sheet strings from the scheme and theme colours; each function reads isDarkMode
 * when called, so a sheet must be built again after a scheme change. Colours enter through rgba(),
 * which keeps their alpha.
 */
#include "app/theme/style_sheets.h"

#include "app/theme/theme_colors.h"

QString StyleSheets::rgba(const QColor& c) {
    // Opaque white gives "rgba(255,255,255,1.000)"; the alpha is written with three decimals.
    return QString("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

QString StyleSheets::button(const QColor& fill, const QColor& text, int radius) {
    // The focus ring takes the text colour, which stands out from the fill by design: the
    // scheme's focus blue vanishes on the blue primary buttons.
    const QColor hover = fill.lighter(112);
    const QColor disabledFill = isDarkMode ? QColor(0xFF2A3B4D) : QColor(0xFFBDBDBD);
    const QColor disabledText = isDarkMode ? QColor(0xFF7F8FA0) : QColor(0xFF757575);
    // QString::arg fills the lowest free placeholder first: the first call fills %1 and %2, the
    // radius fills %3, and the four colours fill %4 to %7 in order.
    return QString("QPushButton, QToolButton { background: %1; color: %2; border: none;"
                   " border-radius: %3px; padding: 8px 14px; font-weight: bold; }"
                   " QPushButton:hover, QToolButton:hover { background: %4; }"
                   " QPushButton:focus, QToolButton:focus { border: 2px solid %5; }"
                   " QPushButton:disabled, QToolButton:disabled { background: %6; color: %7; }")
        .arg(rgba(fill), rgba(text))
        .arg(radius)
        .arg(rgba(hover), rgba(text), rgba(disabledFill), rgba(disabledText));
}

QColor StyleSheets::roundButtonSignColor() {
    return isDarkMode ? QColor(0xFF0A192F) : QColor(Qt::white);
}

QString StyleSheets::roundButton() {
    // The replace matches the exact padding text written in button(); if that text changes, the
    // round buttons keep the form padding.
    return button(ThemeColors::accentColor(), roundButtonSignColor(), 15)
        .replace("padding: 8px 14px", "padding: 0px");
}

QString StyleSheets::iconButton() {
    // Fixed colours: the translucent grey hover reads on both schemes.
    return QStringLiteral(
        "QToolButton { border: none; background: transparent; border-radius: 18px; }"
        " QToolButton:hover { background: rgba(127,127,127,0.18); }"
        " QToolButton:focus { border: 1px dotted gray; }");
}

QString StyleSheets::slider() {
    const QColor groove = isDarkMode ? QColor(0xFF3C5A78) : QColor(0xFF90A4AE);
    // %2 appears twice, so the filled part of the groove and the handle share the accent colour.
    return QString("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
                   " QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
                   " QSlider::handle:horizontal { background: %2; width: 18px; height: 18px;"
                   " margin: -7px 0; border-radius: 9px; }"
                   " QSlider::handle:horizontal:focus { border: 2px solid %3; }")
        .arg(rgba(groove), rgba(ThemeColors::accentColor()), rgba(ThemeColors::focusColor()));
}

QString StyleSheets::divider() {
    return QString("background: %1; border: none;").arg(rgba(ThemeColors::dialogBorderColor()));
}

QString StyleSheets::scrollBar() {
    // Translucent handles, 115 and 90 of 255, let the gradient show through.
    const QColor handle = isDarkMode ? QColor(150, 180, 210, 115) : QColor(13, 71, 161, 90);
    return QString("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
                   " QScrollBar::handle:vertical { background: %1; border-radius: 3px;"
                   " min-height: 40px; }"
                   " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                   " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {"
                   " background: transparent; }")
        .arg(rgba(handle));
}

QString StyleSheets::pageButton(const QString& fill, const QString& padding, const QString& state,
                                const QString& stateFill) {
    // White text on a coloured fill: a ring in the text colour shows on every fill, where a
    // dark blue one disappears on the blue buttons.
    const QString focus = QStringLiteral("white");
    // The arguments fill %1 to %5 in the order given, so padding lands in %1 although it is the
    // second parameter; `state` must be a pseudo-state name the style sheet accepts.
    return QStringLiteral("QPushButton { border-radius: 8px; padding: %1; color: white; "
                          "background: %2; font-weight: bold; font-size: 15px; }"
                          "QPushButton:%3 { background: %4; }"
                          "QPushButton:focus { border: 2px solid %5; }")
        .arg(padding, fill, state, stateFill, focus);
}

QString StyleSheets::welcomeButton() {
    return QStringLiteral("QPushButton { background: #2196F3; color: white; border: none;"
                          " border-radius: 8px; font-weight: bold; font-size: 15px; }"
                          " QPushButton:focus { border: 2px solid white; }");
}

QString StyleSheets::linkButton(const QColor& colour) {
    // name() gives "#rrggbb", so any alpha in `colour` is dropped.
    return QStringLiteral("QPushButton { border: none; padding: 2px 0px; "
                          "text-align: left; color: %1; }"
                          "QPushButton:focus { outline: none; "
                          "background: rgba(127, 127, 127, 40); }")
        .arg(colour.name());
}
