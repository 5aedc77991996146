/*
 * Defines the process-wide flags and, in one unit, the scheme colour readers, the TextStyle
 * modifiers, bundled-font registration and the gradient Background widget. Every colour reader and
 * the gradient consult isDarkMode at the moment they are called, so a view picks up a scheme
 * change when it reads the colours again.
 */
#include "app/theme/globaldata.h"

#include <QFontDatabase>
#include <QPainter>
#include <QVBoxLayout>

bool isDarkMode = false;
bool isEnglish = true;

namespace {
QColor withOpacity(QRgb rgb, qreal opacity) {
    QColor c = QColor::fromRgba(rgb);
    // The opacity replaces the colour's own alpha: 0.7 gives about 179 of 255.
    c.setAlphaF(opacity);
    return c;
}
// Both colours are already built when this runs; only the returned one is used.
QColor pick(const QColor& dark, const QColor& light) { return isDarkMode ? dark : light; }
} // namespace

using namespace MaterialColors;

QColor ThemeColors::appBarColor() {
    // Translucent so the page gradient shows through the bar.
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
    // White at 10% in the dark scheme and 40% in the light one, lightening whatever lies behind
    // the panel.
    return pick(withOpacity(0xFFFFFFFF, 0.1), withOpacity(0xFFFFFFFF, 0.4));
}
QColor ThemeColors::panelHeaderColor() {
    return pick(withOpacity(0xFF192D46, 0.8), withOpacity(blue100, 0.7));
}
QColor ThemeColors::dialogBorderColor() {
    return pick(QColor::fromRgba(0xFF3C5A78), QColor::fromRgba(blue300));
}
QList<QColor> ThemeColors::dialogGradient() {
    // Two colours, start and end of the dialog's gradient, in that order.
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

TextStyle TextStyle::withSize(qreal pixelSize) const {
    TextStyle s = *this;
    // Rounded to whole pixels, so 13.6 becomes 14.
    s.font.setPixelSize(qRound(pixelSize));
    return s;
}
TextStyle TextStyle::withWeight(QFont::Weight weight) const {
    TextStyle s = *this;
    s.font.setWeight(weight);
    return s;
}
TextStyle TextStyle::withColor(const QColor& c) const {
    TextStyle s = *this;
    s.color = c;
    return s;
}
void TextStyle::applyTo(QWidget* widget) const {
    widget->setFont(font);
    QPalette p = widget->palette();
    // Set without a colour group, so disabled widgets draw in this colour as well.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, color);
    widget->setPalette(p);
}

QString FontConstants::registerFonts() {
    // Loaded once; the family of the bundled files is what "RezFontStyleMaster" stands for.
    static const QString family = [] {
        QStringList families;
        for (const char* path :
             {":/assets/fonts/DejaVuSans-Bold.ttf", ":/assets/fonts/DejaVuSans.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
            if (id >= 0)
                families << QFontDatabase::applicationFontFamilies(id);
        }
        if (families.isEmpty())
            return QString();
        QFont::insertSubstitution("RezFontStyleMaster", families.first());
        return families.first();
    }();
    return family;
}

const TextStyle& FontConstants::rez_GlobalFontStyle() {
    static const TextStyle style = [] {
        // Registration must precede building the font, or the alias would not yet map to the
        // bundled family.
        registerFonts();
        QFont f("RezFontStyleMaster");
        f.setPixelSize(14);
        f.setWeight(QFont::Bold);
        return TextStyle{f, Qt::white};
    }();
    return style;
}

Background::Background(QWidget* child, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setChild(child);
}

void Background::setChild(QWidget* child) {
    if (m_child == child)
        return;
    if (m_child)
        layout()->removeWidget(m_child);
    // The old child stays parented to this widget after removeWidget.
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

QLinearGradient Background::gradient(const QRectF& rect) {
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    if (isDarkMode) {
        g.setColorAt(0, QColor::fromRgba(0xFF0A192F));
        g.setColorAt(1, QColor::fromRgba(0xFF142332));
    } else {
        g.setColorAt(0, QColor::fromRgba(MaterialColors::blue));
        g.setColorAt(1, QColor::fromRgba(0xFFC4F1ED));
    }
    return g;
}

void Background::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The gradient spans the whole window, so pages nested at an offset continue it seamlessly.
    const QWidget* w = window();
    // The window's origin mapped into this widget's coordinates, so a nested page continues the
    // window-wide gradient.
    const QRectF whole(mapFrom(w, QPoint(0, 0)), QSizeF(w->size()));
    p.fillRect(rect(), gradient(whole));
}
