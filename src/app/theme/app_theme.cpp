/*
 * Sets the Fusion style and one fixed light palette on the blue primary for the whole application,
 * then registers the bundled fonts. None of these colours read isDarkMode.
 */
#include "app/theme/app_theme.h"

#include "app/theme/font_constants.h"
#include "app/theme/theme_colors.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

void AppTheme::apply(QApplication& app) {
    app.setStyle(QStyleFactory::create("Fusion"));
    const QColor primary = QColor::fromRgba(MaterialColors::blue);
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xFAFAFA));
    p.setColor(QPalette::WindowText, QColor(0x212121));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor::fromRgba(MaterialColors::blue50));
    p.setColor(QPalette::Text, QColor(0x212121));
    p.setColor(QPalette::PlaceholderText, QColor(0x757575));
    p.setColor(QPalette::Button, QColor(0xF5F5F5));
    p.setColor(QPalette::ButtonText, QColor(0x212121));
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor::fromRgba(MaterialColors::blue700));
    p.setColor(QPalette::ToolTipBase, QColor(0x616161));
    p.setColor(QPalette::ToolTipText, Qt::white);
    // setColor without a group sets every group, so these Disabled overrides must come after the
    // general calls or those calls would overwrite them.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9E9E9E));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9E9E9E));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9E9E9E));
    app.setPalette(p);
    // Called last; a repeated call only returns the family loaded by the first one.
    FontConstants::registerFonts();
}
