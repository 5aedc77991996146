/*
 * Lays out and paints a pass export sheet. The constructor measures everything once: a header box,
 * one card per pass stacked downward, a footer, and the total height. paint() then draws only the
 * parts that reach into a given band, so a tall sheet can be drawn band by band. Each card's
 * prepared texts sit in m_cardTexts at the same index as its rectangle in m_cards, and paintCard
 * reads them together by that index. Colours follow the dark flag taken at construction.
 */
#include "passes/pass_sheet_painter.h"

#include "app/catalogue/satellite_defaults.h"
#include "app/theme/font_constants.h"
#include "app/theme/theme_colors.h"
#include "passes/compass_painters.h"
#include "passes/pass_reading.h"
#include "passes/sheet_band.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Shown in place of a maximum elevation or an azimuth that the record lacks.
const QString kNotAvailable = QStringLiteral("N/A");

constexpr qreal kPadding = 16;  // inside the header and footer boxes
constexpr qreal kCardPad = 12;  // inside a card
constexpr qreal kTitleRow = 32; // icon and title
constexpr qreal kCountRow = 18; // "n Passes"
constexpr qreal kInfoRow = 22;  // each label-value line of the header
constexpr qreal kChipRow = 24;  // the card's top line
constexpr qreal kCellRow = 30;  // a bold label, 2 px, the value
constexpr qreal kCellGap = 4;   // between rows of cells
// Width of the column left of the cells; pathBoxRect centres the kPathBox-wide compass in it.
constexpr qreal kPathColumn = 56;
constexpr qreal kPathLabel = 18; // "Path" above its box
constexpr qreal kFooter = 44;
constexpr qreal kRadius = 12;
constexpr qreal kChipPad = 8;
constexpr qreal kChipGap = 6;

// The toolkit's standard blue and the light end of the sheet's gradient.
constexpr QRgb kBlue = 0xFF2196F3;
constexpr QRgb kGradientEnd = 0xFFC4F1ED;
constexpr QRgb kDarkBackground = 0xFF1E2D3C;
constexpr QRgb kDarkBorder = 0xFF3C5A78;
constexpr QRgb kGrey200 = 0xFFEEEEEE;
constexpr QRgb kGrey700 = 0xFF616161;
constexpr QRgb kGreen600 = 0xFF43A047;
constexpr QRgb kGreen800 = 0xFF2E7D32;
constexpr QRgb kLightGreen = 0xFFC8E6C9;

QFont sized(qreal pixels, QFont::Weight weight = QFont::Normal, bool italic = false) {
    return FontConstants::paintedFont(pixels, weight, italic);
}

// One decimal, a degree sign and the compass direction; a missing azimuth gives "N/A° " followed
// by whatever _azimuthToDirection returns for no value.
QString azimuthText(std::optional<double> azimuth) {
    return (azimuth ? PassReading::oneDecimal(*azimuth) : kNotAvailable) + QStringLiteral("° ") +
           PassReading::_azimuthToDirection(azimuth);
}

} // namespace

// The taller of the path column and the cell rows, plus chip line and paddings. For 3 rows the
// cells take 3 × 30 + 2 × 4 = 98 px, for 4 rows 132 px. With 0 rows the gap term is clamped to 0.
qreal PassSheetPainter::cardHeight(int rows) {
    const qreal cells = rows * kCellRow + std::max(0, rows - 1) * kCellGap;
    return kCardPad + kChipRow + 10 + std::max<qreal>(kPathLabel + kPathBox, cells) + kCardPad;
}

PassSheetPainter::PassSheetPainter(PassExports::Context context, const QDateTime& now)
    : m_context(std::move(context)), m_dark(isDarkMode) {
    m_title = PassExports::sheetTitle(m_context);
    m_count = PassExports::passCountText(int(m_context.passes.size()));
    m_start = PassExports::sheetStartUtc(m_context);
    m_end = PassExports::sheetEndUtc(m_context);
    m_exportDate = PassExports::sheetExportDate(now);

    m_titleFont = sized(20, QFont::Bold);
    m_textFont = sized(12);
    m_boldFont = sized(11, QFont::Bold);
    m_chipFont = sized(11, QFont::Bold);
    m_footerFont = sized(12, QFont::Normal, true);
    m_cardColor = ThemeColors::cardBackgroundColor();
    m_inputColor = ThemeColors::inputBackgroundColor();
    m_labelColor = m_dark ? QColor(Qt::white) : QColor::fromRgba(0xFF0A235A);
    m_valueColor = m_dark ? QColor::fromRgbF(1, 1, 1, 0.8) : QColor::fromRgba(0xFF1E4696);

    // Header, cards and footer all share the sheet width minus both margins.
    const qreal inner = kWidth - 2 * kMargin;
    qreal y = kMargin;
    // 16 + 32 + 2 + 18 + 10 + 1 + 10 + 66 + 16 = 171 px, the same steps paintHeader walks down.
    const qreal header =
        kPadding + kTitleRow + 2 + kCountRow + 10 + 1 + 10 + 3 * kInfoRow + kPadding;
    m_header = QRectF(kMargin, y, inner, header);
    y += header + kCardGap;

    const bool oneSat = m_context.page == PassExports::Page::OneSat;
    // Cards are placed in pass order with growing tops, which the search in paint() relies on.
    for (qsizetype i = 0; i < m_context.passes.size(); ++i) {
        const PassRecord& record = m_context.passes.at(i);
        Card card;
        card.name = PassExports::passName(m_context, record);
        const PassRecord* aos = PassReading::_getPassValue(record, PassReading::aosKeys);
        const PassRecord* los = PassReading::_getPassValue(record, PassReading::losKeys);
        const auto maxElevation = PassReading::_getMaxElevation(record);
        const auto azimuths = PassReading::_getAosLosAzimuth(record);
        card.quality = PassQuality::of(maxElevation);
        card.timeUntil = PassReading::_getTimeUntilPass(aos);
        card.aosAzimuth = azimuths.aos;
        card.losAzimuth = azimuths.los;
        // Three rows every card has; a missing AOS or LOS is left to the PassReading formatters.
        card.rows << QList<Cell>{
            {QStringLiteral("Date:"), PassReading::_formatDate(aos)},
            {QStringLiteral("Duration:"), PassReading::_getPassDuration(record)},
            {QStringLiteral("Max Elev:"),
             maxElevation ? PassReading::_formatElevation(*maxElevation) : kNotAvailable}};
        card.rows << QList<Cell>{{QStringLiteral("AOS UTC:"), PassReading::_formatTimeUtc(aos)},
                                 {QStringLiteral("LOS UTC:"), PassReading::_formatTimeUtc(los)}};
        card.rows << QList<Cell>{{QStringLiteral("AOS Az:"), azimuthText(azimuths.aos)},
                                 {QStringLiteral("LOS Az:"), azimuthText(azimuths.los)}};
        // A fourth row only when catalogue defaults exist for the card's name, so cards are 3 or 4
        // rows tall.
        if (const auto preset = SatelliteDefaultsData::getDefaults(card.name))
            card.rows << QList<Cell>{{QStringLiteral("TX:"), preset->txFreq + " MHz"},
                                     {QStringLiteral("RX:"), preset->rxFreq + " MHz"},
                                     {QStringLiteral("Mode:"), preset->mode},
                                     {QStringLiteral("Tone:"), preset->tone}};
        // The order sets the colours in paintCard: first chip blue, last chip the quality colours,
        // any chip between green. On One Sat the name is left out, so there are only two chips.
        card.leftChips << QStringLiteral("Pass #") + QString::number(i + 1);
        if (!oneSat)
            card.leftChips << card.name;
        card.leftChips << card.quality;
        // Measured from this card's own row count, so cards with and without the frequency row get
        // different heights.
        const qreal height = cardHeight(int(card.rows.size()));
        m_cards << QRectF(kMargin, y, inner, height);
        m_cardTexts << card;
        y += height + kCardGap;
    }
    // The footer follows the last card; the sheet height adds the bottom margin after it.
    m_footer = QRectF(kMargin, y, inner, kFooter);
    m_height = y + kFooter + kMargin;
}

QColor PassSheetPainter::backgroundColor() const {
    return m_dark ? QColor::fromRgba(kDarkBackground) : QColor::fromRgba(kBlue);
}

void PassSheetPainter::paint(QPainter& p, const QRectF& band) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintBackground(p, band);
    // Everything is tested against the band's reach rather than the band itself.
    const QRectF reach = SheetBand::reach(band);
    if (m_header.intersects(reach))
        paintHeader(p);
    // Cards are in order: find the first that reaches into the band.
    auto first =
        std::lower_bound(m_cards.cbegin(), m_cards.cend(), reach.top(),
                         [](const QRectF& card, qreal top) { return card.bottom() < top; });
    // lower_bound gives the first card whose bottom is not above the reach; the loop stops at the
    // first card that starts at or below the reach's bottom.
    for (auto it = first; it != m_cards.cend() && it->top() < reach.bottom(); ++it)
        paintCard(p, *it, int(it - m_cards.cbegin()));
    if (m_footer.intersects(reach))
        paintFooter(p);
    p.restore();
}

void PassSheetPainter::paintBackground(QPainter& p, const QRectF& band) const {
    SheetBand::paintGround(p, band, QSizeF(kWidth, m_height), m_dark, kDarkBackground, kBlue,
                           kGradientEnd);
}

void PassSheetPainter::paintSatelliteIcon(QPainter& p, const QPointF& c, qreal s) const {
    const QColor ink = m_dark ? QColor(Qt::white) : QColor::fromRgba(0xFF1976D2);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(c.x() - s * 0.15, c.y() - s * 0.2, s * 0.3, s * 0.4), 2, 2);
    // lighter() with 80 returns a darker shade for the dark theme; 140 lightens the panels on the
    // light theme.
    p.setBrush(ink.lighter(m_dark ? 80 : 140));
    p.drawRect(QRectF(c.x() - s * 0.5, c.y() - s * 0.12, s * 0.3, s * 0.24));
    p.drawRect(QRectF(c.x() + s * 0.2, c.y() - s * 0.12, s * 0.3, s * 0.24));
    p.setBrush(ink);
    p.drawRect(QRectF(c.x() - s * 0.03, c.y() - s * 0.42, s * 0.06, s * 0.22));
    p.drawEllipse(QPointF(c.x(), c.y() - s * 0.45), s * 0.07, s * 0.07);
}

void PassSheetPainter::paintHeader(QPainter& p) const {
    QPainterPath box;
    box.addRoundedRect(m_header, kRadius, kRadius);
    p.fillPath(box, m_cardColor);
    if (m_dark)
        p.strokePath(box, QPen(QColor::fromRgba(kDarkBorder), 2));

    const qreal left = m_header.left() + kPadding;
    const qreal width = m_header.width() - 2 * kPadding;
    qreal y = m_header.top() + kPadding;
    // An icon 28 px wide centred at left + 14 spans left to left + 28; the title starts 8 px after
    // it at left + 36.
    paintSatelliteIcon(p, QPointF(left + 14, y + kTitleRow / 2), 28);
    p.setFont(m_titleFont);
    p.setPen(m_labelColor);
    const QRectF title(left + 36, y, width - 36, kTitleRow);
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(m_titleFont).elidedText(m_title, Qt::ElideRight, title.width()));
    y += kTitleRow + 2;
    p.setFont(m_textFont);
    p.setPen(m_valueColor);
    p.drawText(QRectF(left + 36, y, width - 36, kCountRow), Qt::AlignLeft | Qt::AlignVCenter,
               m_count);
    y += kCountRow + 10;
    // A 1 px divider between the count and the three info lines.
    p.fillRect(QRectF(left, y, width, 1),
               m_dark ? QColor::fromRgba(kDarkBorder) : QColor::fromRgbF(1, 1, 1, 0.7));
    // Steps past the 1 px divider and the 10 px gap below it, as in the header height sum.
    y += 11;
    const QList<std::pair<QString, QString>> lines{{QStringLiteral("Start UTC:"), m_start},
                                                   {QStringLiteral("End UTC:"), m_end},
                                                   {QStringLiteral("Export Date:"), m_exportDate}};
    for (const auto& [label, value] : lines) {
        const QRectF row(left, y, width, kInfoRow);
        p.setFont(m_boldFont);
        p.setPen(m_labelColor);
        // Label and value share one row rectangle: the label aligned left, the value aligned
        // right.
        p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, label);
        p.setFont(m_textFont);
        p.setPen(m_valueColor);
        p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, value);
        y += kInfoRow;
    }
}

// Recomputes the compass box from the card rectangle with the same offsets paintCard uses for its
// details, so the two stay aligned.
QRectF PassSheetPainter::pathBoxRect(int index) const {
    const QRectF& box = m_cards.at(index);
    const qreal detailsTop = box.top() + kCardPad + kChipRow + 10;
    // Centred horizontally in the 56 px column and placed just below the "Path" label.
    return QRectF(box.left() + kCardPad + (kPathColumn - kPathBox) / 2.0, detailsTop + kPathLabel,
                  kPathBox, kPathBox);
}

qreal PassSheetPainter::chipWidth(const QString& text) const {
    return QFontMetricsF(m_chipFont).horizontalAdvance(text) + 2 * kChipPad;
}

void PassSheetPainter::paintChip(QPainter& p, const QRectF& box, const QString& text,
                                 const QColor& ground, const QColor& ink) const {
    QPainterPath chip;
    // A corner radius of half the height gives fully rounded ends.
    chip.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(chip, ground);
    p.setFont(m_chipFont);
    p.setPen(ink);
    p.drawText(
        box.adjusted(kChipPad, 0, -kChipPad, 0), Qt::AlignCenter,
        QFontMetricsF(m_chipFont).elidedText(text, Qt::ElideRight, box.width() - 2 * kChipPad));
}

void PassSheetPainter::paintCard(QPainter& p, const QRectF& box, int index) const {
    const Card& card = m_cardTexts.at(index);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    p.fillPath(shape, m_cardColor);
    if (m_dark)
        p.strokePath(shape, QPen(QColor::fromRgba(kDarkBorder), 2));

    const qreal left = box.left() + kCardPad;
    const qreal right = box.right() - kCardPad;
    const qreal top = box.top() + kCardPad;

    // Top line, right part first: it keeps its width, the left chips are cut when needed.
    const bool manySats = m_context.page == PassExports::Page::ManySats;
    // The UTC chip takes the input colour with white text only on Many Sats in dark mode;
    // otherwise it is grey.
    const QColor utcGround = manySats && m_dark ? m_inputColor : QColor::fromRgba(kGrey200);
    const QColor utcInk = manySats && m_dark ? QColor(Qt::white) : QColor::fromRgba(kGrey700);
    qreal x = right;
    const QString utc = QStringLiteral("UTC Time");
    // The right chips go from the right edge leftward, UTC Time first, then the time-until chip;
    // leftEnd leaves one gap before the latter.
    x -= chipWidth(utc);
    paintChip(p, QRectF(x, top, chipWidth(utc), kChipRow), utc, utcGround, utcInk);
    x -= kChipGap + chipWidth(card.timeUntil);
    paintChip(p, QRectF(x, top, chipWidth(card.timeUntil), kChipRow), card.timeUntil,
              QColor::fromRgba(kLightGreen), QColor::fromRgba(kGreen800));
    const qreal leftEnd = x - kChipGap;

    qreal cx = left;
    for (int i = 0; i < card.leftChips.size(); ++i) {
        const QString& text = card.leftChips.at(i);
        // A chip gets its full width or whatever room remains before leftEnd. With cx at 300,
        // leftEnd at 320 and a 90 px chip, w is 20.
        const qreal w = std::min(chipWidth(text), std::max<qreal>(0, leftEnd - cx));
        // At 16 px or less no text fits inside the two 8 px paddings, so this chip and all after
        // it are dropped.
        if (w <= 2 * kChipPad)
            break;
        QColor ground, ink;
        if (i == 0) {
            ground = m_dark ? ThemeColors::panelHeaderColor() : QColor::fromRgba(0xFFBBDEFB);
            ink = m_dark ? QColor(Qt::white) : QColor::fromRgba(0xFF1976D2);
        } else if (i == card.leftChips.size() - 1) {
            ground = PassQuality::backgroundColor(card.quality);
            ink = PassQuality::textColor(card.quality);
        } else {
            ground = QColor::fromRgba(kGreen600);
            ink = Qt::white;
        }
        paintChip(p, QRectF(cx, top, w, kChipRow), text, ground, ink);
        cx += w + kChipGap;
    }

    // Details: "Path" over the mini compass of the pass, then the rows of cells.
    const qreal detailsTop = top + kChipRow + 10;
    p.setFont(m_boldFont);
    p.setPen(m_labelColor);
    p.drawText(QRectF(left, detailsTop, kPathColumn, kPathLabel), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Path"));
    const QRectF path = pathBoxRect(index);
    p.save();
    // CompassPainter paints from the origin within the given size, so the painter is moved to the
    // box and restored afterwards.
    p.translate(path.topLeft());
    CompassPainter(card.aosAzimuth, card.losAzimuth).paint(&p, path.size());
    p.restore();

    const qreal cellsLeft = left + kPathColumn + kCardPad;
    const qreal cellsWidth = right - cellsLeft;
    qreal y = detailsTop;
    const QFontMetricsF labelMetrics(m_boldFont);
    const QFontMetricsF valueMetrics(m_textFont);
    for (const QList<Cell>& row : card.rows) {
        // Each row divides the width evenly among its cells, so 2-cell rows have wider cells than
        // 3- or 4-cell rows.
        const qreal w = cellsWidth / row.size();
        for (int i = 0; i < row.size(); ++i) {
            // 4 px is taken off each cell's right side as spacing between neighbours.
            const QRectF cell(cellsLeft + i * w, y, w - 4, kCellRow);
            p.setFont(m_boldFont);
            p.setPen(m_labelColor);
            p.drawText(QRectF(cell.left(), cell.top(), cell.width(), 14),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       labelMetrics.elidedText(row.at(i).label, Qt::ElideRight, cell.width()));
            p.setFont(m_textFont);
            p.setPen(m_valueColor);
            // The value line starts 16 px down, below the 14 px label and a 2 px gap.
            p.drawText(QRectF(cell.left(), cell.top() + 16, cell.width(), 14),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       valueMetrics.elidedText(row.at(i).value, Qt::ElideRight, cell.width()));
        }
        y += kCellRow + kCellGap;
    }
}

void PassSheetPainter::paintFooter(QPainter& p) const {
    // The footer is handed this painter's satellite icon routine, so it draws the same icon as the
    // header.
    SheetBand::paintFooter(
        p, m_footer, kRadius, m_cardColor, m_dark, kDarkBorder, m_footerFont, m_valueColor,
        [this](QPainter& q, const QPointF& c, qreal s) { paintSatelliteIcon(q, c, s); });
}
