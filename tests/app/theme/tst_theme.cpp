#include "support/test_main.h"

#include "app/theme/theme_colors.h"
#include "app/theme/font_constants.h"
#include "app/theme/background.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QRawFont>
#include <QTemporaryDir>

#include <functional>

namespace {

// This program sees none of the machine's own fonts (fontconfig is pointed at a configuration
// without font folders before the application starts), so a family that resolves here can only
// come from the files the application bundles. DejaVu Sans, the bundled font, is also the usual
// system font on Debian: without this the font test could pass on a build that bundles nothing.
QTemporaryDir& fontConfigDir() {
    static QTemporaryDir dir;
    return dir;
}
const bool kOnlyBundledFonts = [] {
    QFile conf(fontConfigDir().filePath("fonts.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        return false;
    conf.write(QString("<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">"
                       "<fontconfig><cachedir>%1</cachedir></fontconfig>")
                   .arg(fontConfigDir().filePath("cache"))
                   .toUtf8());
    conf.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(conf.fileName()));
    return true;
}();

const QMap<QString, std::function<QColor()>>& colourGetters() {
    static const QMap<QString, std::function<QColor()>> getters = {
        {"appBarColor", &ThemeColors::appBarColor},
        {"bottomNavBarColor", &ThemeColors::bottomNavBarColor},
        {"cardBackgroundColor", &ThemeColors::cardBackgroundColor},
        {"inputBackgroundColor", &ThemeColors::inputBackgroundColor},
        {"panelBackgroundColor", &ThemeColors::panelBackgroundColor},
        {"panelHeaderColor", &ThemeColors::panelHeaderColor},
        {"dialogBorderColor", &ThemeColors::dialogBorderColor},
        {"infoIconColor", &ThemeColors::infoIconColor},
        {"checkboxSideColor", &ThemeColors::checkboxSideColor},
    };
    return getters;
}

QColor argb(QRgb rgb, qreal opacity = 1.0) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(opacity);
    return c;
}

// Restores the scheme whatever a test did to it.
struct DarkModeGuard {
    bool saved = isDarkMode;
    ~DarkModeGuard() { isDarkMode = saved; }
};

} // namespace

class tst_Theme : public QObject {
    Q_OBJECT
private slots:
    void flagsAtStart();
    void colourFollowsTheSchemeAtEachRead_data();
    void colourFollowsTheSchemeAtEachRead();
    void dialogGradient();
    void backgroundPaintsTheSchemesGradient_data();
    void backgroundPaintsTheSchemesGradient();
    void backgroundHoldsItsChild();
    void sharedTextStyle();
    void fontFamilyIsTheBundledFont();
};

void tst_Theme::flagsAtStart() {
    // Nothing in this program has touched them yet: the values every start begins with.
    QCOMPARE(isDarkMode, false);
    QCOMPARE(isEnglish, true);
}

void tst_Theme::colourFollowsTheSchemeAtEachRead_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("dark");
    QTest::addColumn<QColor>("light");
    QTest::newRow("appBarColor") << "appBarColor" << argb(0xFF0F1E32, 0.9) << argb(0xFF2196F3, 0.7);
    QTest::newRow("bottomNavBarColor")
        << "bottomNavBarColor" << argb(0xFF142332, 0.9) << argb(0xFF9DEDF4, 0.7);
    QTest::newRow("cardBackgroundColor")
        << "cardBackgroundColor" << argb(0xFF1E2D3C, 0.9) << argb(0xFFE3F2FD);
    QTest::newRow("inputBackgroundColor")
        << "inputBackgroundColor" << argb(0xFF14283C, 0.8) << argb(0xFFFFFFFF, 0.7);
    QTest::newRow("panelBackgroundColor")
        << "panelBackgroundColor" << argb(0xFFFFFFFF, 0.1) << argb(0xFFFFFFFF, 0.4);
    QTest::newRow("panelHeaderColor")
        << "panelHeaderColor" << argb(0xFF192D46, 0.8) << argb(0xFFBBDEFB, 0.7);
    QTest::newRow("dialogBorderColor")
        << "dialogBorderColor" << argb(0xFF3C5A78) << argb(0xFF64B5F6);
    QTest::newRow("infoIconColor") << "infoIconColor" << argb(0xFF64B4FF) << argb(0xFF1976D2);
    QTest::newRow("checkboxSideColor")
        << "checkboxSideColor" << argb(0xFF96B4D2) << argb(0xFF616161);
}

void tst_Theme::colourFollowsTheSchemeAtEachRead() {
    QFETCH(QString, name);
    QFETCH(QColor, dark);
    QFETCH(QColor, light);
    DarkModeGuard guard;
    const auto get = colourGetters().value(name);
    QVERIFY(get);
    // Each read looks at the flag afresh: a value kept from an earlier read would show here.
    isDarkMode = true;
    QCOMPARE(get(), dark);
    isDarkMode = false;
    QCOMPARE(get(), light);
    isDarkMode = true;
    QCOMPARE(get(), dark);
}

void tst_Theme::dialogGradient() {
    DarkModeGuard guard;
    isDarkMode = true;
    QCOMPARE(ThemeColors::dialogGradient(), (QList<QColor>{argb(0xFF193250), argb(0xFF23415F)}));
    isDarkMode = false;
    QCOMPARE(ThemeColors::dialogGradient(), (QList<QColor>{argb(0xFF2196F3), argb(0xFFC4F1ED)}));
}

void tst_Theme::backgroundPaintsTheSchemesGradient_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<QColor>("bottomRight");
    QTest::newRow("dark") << true << argb(0xFF0A192F) << argb(0xFF142332);
    QTest::newRow("light") << false << argb(0xFF2196F3) << argb(0xFFC4F1ED);
}

void tst_Theme::backgroundPaintsTheSchemesGradient() {
    QFETCH(bool, dark);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, bottomRight);
    DarkModeGuard guard;
    // Painted in the other scheme first: the next paint must follow the flag, not a kept brush.
    isDarkMode = !dark;
    Background background;
    background.resize(200, 120);
    QImage first(background.size(), QImage::Format_ARGB32);
    background.render(&first);
    isDarkMode = dark;
    QImage image(background.size(), QImage::Format_ARGB32);
    background.render(&image);

    auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 &&
               qAbs(a.blue() - b.blue()) <= 3;
    };
    QVERIFY2(near(image.pixelColor(0, 0), topLeft), qPrintable(image.pixelColor(0, 0).name()));
    QVERIFY2(near(image.pixelColor(199, 119), bottomRight),
             qPrintable(image.pixelColor(199, 119).name()));
    QVERIFY(!near(first.pixelColor(0, 0), topLeft));
}

void tst_Theme::backgroundHoldsItsChild() {
    auto* label = new QLabel("child");
    Background background(label);
    QCOMPARE(background.child(), label);
    QCOMPARE(label->parentWidget(), &background);
    background.resize(300, 200);
    background.show();
    QVERIFY(QTest::qWaitForWindowExposed(&background));
    // The child fills the whole background.
    QCOMPARE(label->geometry(), background.rect());
}

void tst_Theme::sharedTextStyle() {
    const TextStyle& style = FontConstants::rez_GlobalFontStyle();
    QCOMPARE(&style, &FontConstants::rez_GlobalFontStyle());
    QCOMPARE(style.color, QColor(Qt::white));
    QCOMPARE(style.font.pixelSize(), 14);
    QCOMPARE(style.font.weight(), QFont::Bold);
    QCOMPARE(int(QFont::Bold), 700);
    QCOMPARE(style.font.family(), QString("RezFontStyleMaster"));

    // Users take copies; the shared style stays as it was.
    const TextStyle big = style.withSize(21).withColor(Qt::black).withWeight(QFont::Normal);
    QCOMPARE(big.font.pixelSize(), 21);
    QCOMPARE(big.color, QColor(Qt::black));
    QCOMPARE(big.font.weight(), QFont::Normal);
    QCOMPARE(big.font.family(), QString("RezFontStyleMaster"));
    QCOMPARE(style.font.pixelSize(), 14);
    QCOMPARE(style.color, QColor(Qt::white));
}

void tst_Theme::fontFamilyIsTheBundledFont() {
    // The bundled font file is in the resources and is a real font.
    QFile file(":/assets/fonts/DejaVuSans-Bold.ttf");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QRawFont raw(file.readAll(), 14);
    QVERIFY(raw.isValid());

    QVERIFY(kOnlyBundledFonts);
    const QString family = FontConstants::registerFonts();
    QCOMPARE(family, raw.familyName());
    // Only the bundled families exist in this program (see kOnlyBundledFonts).
    QStringList families = QFontDatabase::families();
    for (const char* alias : {"Monospace", "Sans Serif", "Serif"}) // Qt's own generic names
        families.removeAll(QString::fromLatin1(alias));
    QCOMPARE(families, QStringList{family});
    // Qt keeps substitutes in lower case.
    QCOMPARE(QFont::substitute("RezFontStyleMaster"), family.toLower());

    // The shared style's family really resolves to it when text is laid out.
    const QFontInfo info(FontConstants::rez_GlobalFontStyle().font);
    QCOMPARE(info.family(), family);
    QVERIFY(info.bold());
    QCOMPARE(info.pixelSize(), 14);
    // And the glyphs come from the bundled bold file itself: its "head" table (checksum and
    // dates) is that file's.
    const QRawFont used = QRawFont::fromFont(FontConstants::rez_GlobalFontStyle().font);
    QVERIFY(used.isValid());
    QCOMPARE(used.fontTable("head"), raw.fontTable("head"));
}

SKELVOR_TEST_MAIN(tst_Theme)
#include "tst_theme.moc"
