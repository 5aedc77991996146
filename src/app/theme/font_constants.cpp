/*
 * TextStyle's with… methods each return a changed copy, so the shared style is never altered.
 * registerFonts loads the bundled files once and maps the alias onto them; the shared style
 * registers first, so its family resolves, and paintedFont builds on that style.
 */
#include "app/theme/font_constants.h"

#include <QFontDatabase>
#include <QPalette>
#include <QStringList>
#include <QWidget>

TextStyle TextStyle::withSize(qreal pixelSize) const {
    TextStyle s = *this;
    // Rounded, so 13.6 becomes 14.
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
        // The alias maps to the first family found, coming from the first file that loaded.
        QFont::insertSubstitution("RezFontStyleMaster", families.first());
        return families.first();
    }();
    return family;
}

const TextStyle& FontConstants::rez_GlobalFontStyle() {
    static const TextStyle style = [] {
        registerFonts();
        QFont f("RezFontStyleMaster");
        f.setPixelSize(14);
        f.setWeight(QFont::Bold);
        return TextStyle{f, Qt::white};
    }();
    return style;
}

QFont FontConstants::paintedFont(qreal pixels, QFont::Weight weight, bool italic) {
    QFont font = rez_GlobalFontStyle().font;
    // int() truncates, so 13.9 pixels becomes 13, where withSize would round to 14.
    font.setPixelSize(int(pixels));
    font.setWeight(weight);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}
