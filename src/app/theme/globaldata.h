#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// Process-wide flags. Views read them while they build, so a change shows at the next rebuild.
extern bool isDarkMode; // false until "dark_mode_enabled" is read at start-up
extern bool isEnglish;  // true at every start; flipped by the top bar's flag button only

// The named colours of both schemes, chosen at the moment of reading (nothing is cached).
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
};

// The full-window diagonal gradient behind the pages; `child` is laid over it.
class Background : public QWidget {
    Q_OBJECT
public:
    explicit Background(QWidget* child = nullptr, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }
    void setChild(QWidget* child);

    static QLinearGradient gradient(const QRectF& rect);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* m_child = nullptr;
};
