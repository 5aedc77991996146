/*
 * Checks that PanelLabel, a QLabel replacement that keeps a rendered picture of itself, paints the
 * same pixels as a plain QLabel set up the same way. Each test builds both labels through Hosted
 * with the same setup, paints them with shot onto a coloured ground through a painter at an
 * offset, and requires that no channel differs by more than 2 levels. Further tests check that
 * repeat paints reuse the kept picture, that any change to text, style, size or pixel ratio is
 * drawn afresh, that opacity fades box and text together, that a rotated painter still matches,
 * and that accessibility still reads it as a label.
 */
#include "grid_locator/panel_label.h"

#include "support/test_main.h"

#include <QAccessible>
#include <QPainter>

#include <functional>

using Setup = std::function<void(QLabel*)>;
// Lets QTest hold a setup callable as a data column.
Q_DECLARE_METATYPE(Setup)

class tst_PanelLabel : public QObject {
    Q_OBJECT
private slots:
    void drawsAsQLabelDoes_data();
    void drawsAsQLabelDoes();
    void aChangeIsDrawnAnew_data();
    void aChangeIsDrawnAnew();
    void drawsAtAnOpacityAsOnePicture_data();
    void drawsAtAnOpacityAsOnePicture();
    void drawsDirectlyWhenTurned();
    void isReadAsALabel();
};

namespace {

const QColor kGround(90, 160, 220);
const QPoint kAt(3, 5);

// A label in a host of its own, as the panel's rows are.
template <typename Label> struct Hosted {
    // Declared before label, so host already exists when label is created with it as parent and,
    // as its child, is deleted with it.
    QWidget host;
    Label* label = new Label(&host);
    explicit Hosted(const Setup& setup) {
        label->setTextFormat(Qt::PlainText);
        label->resize(220, 24);
        QFont f = label->font();
        f.setPixelSize(12);
        f.setBold(true);
        label->setFont(f);
        label->setText("Current: JN58");
        // The disabled colour stays the style's.
        QPalette p = label->palette();
        // Only the Active and Inactive groups get the blue text.
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
            p.setColor(g, QPalette::WindowText, QColor(0x01, 0x57, 0x9B));
        label->setPalette(p);
        setup(label);
    }
};

// The label over a plain ground, painted as the page paints its overlays: through the painter
// of a render of an ancestor, at an offset.
QImage shot(QWidget* label, qreal ratio) {
    // The image is 10 pixels wider and taller than the label, scaled by the ratio: a 220 by 24
    // label at ratio 2 gives 460 by 68 pixels.
    QImage image((label->size() + QSize(10, 10)) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(kGround);
    QPainter painter(&image);
    // The offset and outside painter stand in for the page painting its overlays; the ground is
    // not drawn over because only DrawChildren is passed.
    label->render(&painter, kAt, QRegion(), QWidget::DrawChildren);
    return image;
}

// The largest difference of one channel between two images of one size; compositing a picture
// rather than each glyph rounds a level or two differently.
int maxDifference(const QImage& a, const QImage& b) {
    // 256 is above any possible channel difference, so a size mismatch always fails the checks
    // against 2.
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Both images are ARGB32 premultiplied, so each scanline is read as QRgb words and
        // compared in premultiplied form.
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            most = std::max(
                {most, std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                 std::abs(qBlue(la[x]) - qBlue(lb[x])), std::abs(qAlpha(la[x]) - qAlpha(lb[x]))});
    }
    return most;
}

const QString kArabic = QString::fromUtf8("مساحة المعلومات");
const QString kBannerSheet = "QLabel#banner { color: white; background: rgba(20, 120, 20, 0.95);"
                             " border: 2px solid #0B4D0B; border-radius: 8px; padding: 4px; }";

// A wrapped, centred, style-sheeted box with emoji; several tests share it because it covers
// border, background, radius and padding at once.
void banner(QLabel* l) {
    l->setObjectName("banner");
    l->setStyleSheet(kBannerSheet);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setText(
        QString::fromUtf8("🛰️ ISS footprint approaching / approached your location! 🛰️"));
    l->resize(200, 70);
}

} // namespace

void tst_PanelLabel::drawsAsQLabelDoes_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<qreal>("ratio");
    const QList<QPair<const char*, Setup>> setups{
        {"plain", [](QLabel*) {}},
        {"right", [](QLabel* l) { l->setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
        {"right-to-left, centred",
         [](QLabel* l) {
             l->setText(kArabic);
             l->setAlignment(Qt::AlignCenter);
         }},
        // The alignment is mirrored for a right-to-left text.
        {"right-to-left, left", [](QLabel* l) { l->setText(kArabic); }},
        {"style sheet box, wrapped, emoji", banner},
        // The frame a style sheet's border makes indents the text by half an x.
        {"style sheet border",
         [](QLabel* l) {
             l->setObjectName("box");
             l->setStyleSheet("QLabel#box { color: #33691E; border: 1px solid #33691E;"
                              " border-radius: 4px; padding: 0 3px; }");
             l->setText(QString::fromUtf8("Elevation: 14.5°"));
         }},
        {"margin and indent",
         [](QLabel* l) {
             l->setMargin(3);
             l->setIndent(9);
             l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
         }},
        {"disabled", [](QLabel* l) { l->setEnabled(false); }},
        {"filled",
         [](QLabel* l) {
             QPalette p = l->palette();
             p.setColor(QPalette::Window, QColor(250, 240, 200, 180));
             l->setPalette(p);
             l->setAutoFillBackground(true);
         }},
        {"tab", [](QLabel* l) { l->setText("Zoom:\t3.0"); }},
        {"empty", [](QLabel* l) { l->clear(); }},
    };
    // Eleven setups, each at ratios 1 and 2, give 22 rows named like "plain at 2".
    for (const auto& [name, setup] : setups)
        for (qreal ratio : {1.0, 2.0})
            QTest::addRow("%s at %g", name, ratio) << setup << ratio;
}

void tst_PanelLabel::drawsAsQLabelDoes() {
    QFETCH(Setup, setup);
    QFETCH(qreal, ratio);
    Hosted<QLabel> expected(setup);
    Hosted<PanelLabel> panel(setup);
    const QImage want = shot(expected.label, ratio);
    // The first paint builds the kept picture.
    QCOMPARE_LE(maxDifference(shot(panel.label, ratio), want), 2);
    // Again, from the picture it kept: not laid out anew.
    const int renderings = panel.label->renderings();
    QCOMPARE_LE(maxDifference(shot(panel.label, ratio), want), 2);
    QCOMPARE_LE(maxDifference(shot(panel.label, ratio), want), 2);
    QCOMPARE(panel.label->renderings(), renderings);
}

void tst_PanelLabel::aChangeIsDrawnAnew_data() {
    QTest::addColumn<Setup>("change");
    // Applied to both hosts before the first paint, so ancestor rows start from one sheet and
    // change to another.
    QTest::addColumn<qreal>("ratio"); // of the second paint; the first is at 1
    QTest::addColumn<QString>("hostSheet");

    QTest::newRow("text") << Setup([](QLabel* l) { l->setText("Current: JN59"); }) << 1.0
                          << QString();
    QTest::newRow("colour") << Setup([](QLabel* l) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0xB7, 0x1C, 0x1C));
        l->setPalette(p);
    }) << 1.0 << QString();
    QTest::newRow("font") << Setup([](QLabel* l) {
        QFont f = l->font();
        f.setPixelSize(14);
        l->setFont(f);
    }) << 1.0 << QString();
    QTest::newRow("alignment") << Setup([](QLabel* l) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }) << 1.0 << QString();
    QTest::newRow("word wrap") << Setup([](QLabel* l) {
        l->setText("Pinpoint clicked: JN67aa00, Bearing distance: 130.25 km");
        l->setWordWrap(true);
        l->resize(120, 60);
    }) << 1.0 << QString();
    QTest::newRow("size") << Setup([](QLabel* l) { l->resize(300, 40); }) << 1.0 << QString();
    QTest::newRow("indent") << Setup([](QLabel* l) { l->setIndent(20); }) << 1.0 << QString();
    QTest::newRow("enabled") << Setup([](QLabel* l) { l->setEnabled(false); }) << 1.0 << QString();
    QTest::newRow("own style sheet") << Setup([](QLabel* l) {
        l->setStyleSheet("QLabel { color: #FFF59D; border: 1px solid #FFF59D; }");
    }) << 1.0 << QString();
    // Padding changes the contents rectangle, not the label's margins.
    QTest::newRow("an ancestor's style sheet") << Setup([](QLabel* l) {
        l->parentWidget()->setStyleSheet("QLabel { padding-left: 30px; }");
    }) << 1.0 << QString("QLabel { padding-left: 2px; }");
    // Only what the style draws changes.
    QTest::newRow("an ancestor's border colour") << Setup([](QLabel* l) {
        l->parentWidget()->setStyleSheet("QLabel { border: 2px solid #0B4D0B; }");
    }) << 1.0 << QString("QLabel { border: 2px solid #B71C1C; }");
    QTest::newRow("pixel ratio") << Setup([](QLabel*) {}) << 2.0 << QString();
}

void tst_PanelLabel::aChangeIsDrawnAnew() {
    QFETCH(Setup, change);
    QFETCH(qreal, ratio);
    QFETCH(QString, hostSheet);
    Hosted<QLabel> expected([](QLabel*) {});
    Hosted<PanelLabel> panel([](QLabel*) {});
    for (QWidget* host : {&expected.host, &panel.host}) {
        host->setStyleSheet(hostSheet);
        // Without polishing, a sheet set later might not reach the label before the next paint.
        host->ensurePolished(); // as a shown window is, so a later sheet is applied at once
    }
    // Painted at ratio 1 so the panel has a kept picture that the change must invalidate.
    const QImage before = shot(panel.label, 1);
    change(expected.label);
    change(panel.label);
    const QImage want = shot(expected.label, ratio);
    // Guards against a change that draws identically, which would pass without testing anything;
    // at ratio 2 the sizes differ anyway.
    if (ratio == 1)
        QVERIFY(maxDifference(before, want) > 2); // the change shows
    // The panel must match the changed plain label, so its kept picture cannot be reused.
    QCOMPARE_LE(maxDifference(shot(panel.label, ratio), want), 2);
}

void tst_PanelLabel::drawsAtAnOpacityAsOnePicture_data() {
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("0.3") << 0.3 << 1.0;
    QTest::newRow("0.3 at 2") << 0.3 << 2.0;
    // At 0 the expected image is the bare ground; at 1 it is the banner drawn fully.
    QTest::newRow("0") << 0.0 << 1.0;
    QTest::newRow("1") << 1.0 << 1.0;
}

void tst_PanelLabel::drawsAtAnOpacityAsOnePicture() {
    QFETCH(qreal, opacity);
    QFETCH(qreal, ratio);
    // The box and the text over it fade as one, not each through the other.
    Hosted<QLabel> expected(banner);
    // The plain label is first rendered onto a transparent image so it can be faded as one
    // picture.
    QImage whole((expected.label->size() + QSize(10, 10)) * ratio,
                 QImage::Format_ARGB32_Premultiplied);
    whole.setDevicePixelRatio(ratio);
    whole.fill(Qt::transparent);
    {
        QPainter p(&whole);
        expected.label->render(&p, kAt, QRegion(), QWidget::DrawChildren);
    }
    QImage want(whole.size(), QImage::Format_ARGB32_Premultiplied);
    want.setDevicePixelRatio(ratio);
    want.fill(kGround);
    {
        QPainter p(&want);
        p.setOpacity(opacity);
        // Fading the finished picture means text over the box does not show the box through it.
        p.drawImage(QPoint(0, 0), whole);
    }

    Hosted<PanelLabel> panel(banner);
    // Painted once before the opacity is set, so the kept picture exists and the new opacity must
    // still apply to it.
    shot(panel.label, ratio);
    panel.label->setOpacity(opacity);
    QCOMPARE(panel.label->opacity(), opacity);
    QCOMPARE_LE(maxDifference(shot(panel.label, ratio), want), 2);
}

void tst_PanelLabel::drawsDirectlyWhenTurned() {
    // A 200 by 70 banner turned 90 degrees about (80, 5) covers x 10 to 80 and y 5 to 205, inside
    // the 90 by 220 image.
    auto turned = [](QWidget* label) {
        QImage image(QSize(90, 220), QImage::Format_ARGB32_Premultiplied);
        image.fill(kGround);
        QPainter painter(&image);
        painter.translate(80, 5);
        painter.rotate(90);
        label->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    Hosted<QLabel> expected(banner);
    Hosted<PanelLabel> panel(banner);
    // A rotated painter must still give the plain label's pixels, so a kept picture is not blitted
    // where it would be resampled.
    QCOMPARE_LE(maxDifference(turned(panel.label), turned(expected.label)), 2);
}

void tst_PanelLabel::isReadAsALabel() {
    Hosted<PanelLabel> panel(banner);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(panel.label);
    QVERIFY(read);
    // The panel must report the role and name a plain QLabel would, with the name being its text.
    QCOMPARE(read->role(), QAccessible::StaticText);
    QCOMPARE(read->text(QAccessible::Name), panel.label->text());
}

SKELVOR_TEST_MAIN(tst_PanelLabel)
#include "tst_panel_label.moc"
