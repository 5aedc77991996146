/*
 * Paints one QSO card with QPainter calls instead of widgets: a line of up to three chips,
 * optional edit and delete buttons at the top right, and a rounded panel with two columns of label
 * and value rows. The constructor picks every font and colour once, so `paint` and its helpers
 * only read them and stay const. `paint` draws the card shape, then the buttons, then the chips in
 * the width the buttons leave, then the panel, whose rows come from `leftRows` and `rightRows`.
 * The static rect helpers and `buttonAt` use the same geometry as `paint`, so a hit test matches
 * what was drawn. `accessibleText` reuses the same row lists to describe the card as text.
 */
#include "qso/qso_card_painter.h"

#include "app/theme/font_constants.h"
#include "app/theme/theme_colors.h"
#include "qso/qso_exports.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr qreal kPad = 12;
constexpr qreal kChipRow = 28;
constexpr qreal kChipPad = 10;
constexpr qreal kChipGap = 6;
constexpr qreal kPanelPad = 8;
// Worked numbers: the panel starts 12 + 28 + 10 = 50 below the card top and is 4 × 20 + 2 × 8 = 96
// tall, so it ends at 146 and leaves 12 before kHeight (158).
constexpr qreal kRow = 20;
constexpr qreal kLabelGap = 4;
constexpr qreal kColumnGap = 12;
constexpr qreal kRadius = 12;

constexpr QRgb kGreen600 = 0xFF43A047;
constexpr QRgb kOrange = 0xFFFF9800;
constexpr QRgb kRed = 0xFFF44336;
constexpr QRgb kDarkBorder = 0xFF3C5A78;

QFont sized(int pixels, QFont::Weight weight) {
    return FontConstants::paintedFont(pixels, weight);
}

// Labels and values are the user's own texts: a line break would spill out of its row.
QString oneLine(const QString& text) {
    // Text without CR or LF is returned untouched.
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString out = text;
    // Each CR and each LF becomes its own space, so a CR LF pair turns into two spaces, not one.
    out.replace(u'\r', u' ').replace(u'\n', u' ');
    return out;
}

} // namespace

QsoCardPainter::QsoCardPainter() : m_dark(isDarkMode) {
    m_callsignFont = sized(14, QFont::Bold);
    m_satelliteFont = sized(12, QFont::DemiBold);
    m_addedFont = sized(11, QFont::Normal);
    m_labelFont = sized(11, QFont::Normal);
    m_valueFont = sized(12, QFont::Bold);
    m_card = ThemeColors::cardBackgroundColor();
    m_panel = ThemeColors::inputBackgroundColor();
    m_border = QColor::fromRgba(kDarkBorder);
    // Every scheme-dependent colour is fixed here. The border colour is the same in both schemes,
    // but `paint` strokes it only in dark mode.
    m_label = m_dark ? QColor::fromRgbF(1, 1, 1, 0.7) : QColor::fromRgba(MaterialColors::grey700);
    m_value = m_dark ? QColor(Qt::white) : QColor::fromRgba(0xFF0A235A);
    m_callsignGround =
        m_dark ? QColor::fromRgba(0xFF1F4A78) : QColor::fromRgba(MaterialColors::blue100);
    m_callsignInk = m_dark ? QColor(Qt::white) : QColor::fromRgba(MaterialColors::blue700);
}

QRectF QsoCardPainter::deleteButtonRect(const QRectF& box) {
    // For a box 300 wide starting at 0, the delete button is the 28 × 28 square at x = 300 − 12 −
    // 28 = 260, y = 12.
    return QRectF(box.right() - kPad - kButton, box.top() + kPad, kButton, kButton);
}

QRectF QsoCardPainter::editButtonRect(const QRectF& box) {
    // The edit button is one button width plus a 4 px gap further left: x = 260 − 32 = 228.
    return deleteButtonRect(box).translated(-(kButton + 4), 0);
}

// The two squares are 4 px apart and never overlap, so at most one matches. A point in the gap
// returns None. This only checks geometry: it answers the same whether or not `paint` drew the
// buttons.
QsoCardPainter::Button QsoCardPainter::buttonAt(const QRectF& box, const QPointF& point) {
    if (editButtonRect(box).contains(point))
        return Button::Edit;
    if (deleteButtonRect(box).contains(point))
        return Button::Delete;
    return Button::None;
}

QList<QsoCardPainter::Row> QsoCardPainter::leftRows(const QsoRecord& r) {
    // This is always exactly four rows, matching the four row heights of the left column.
    return {_buildDetailRow(QStringLiteral("Grid:"), r.grid()),
            _buildDetailRow(QStringLiteral("Date:"), r.getFormattedDate()),
            _buildDetailRow(QStringLiteral("Time:"), r.getFormattedTime()),
            _buildDetailRow(QStringLiteral("Mode:"), r.mode())};
}

QList<QsoCardPainter::Row> QsoCardPainter::rightRows(const QsoRecord& r) {
    // TX and RX are always present. An empty band and frequency still show the " / " joint.
    QList<Row> rows{
        _buildDetailRow(QStringLiteral("TX:"), r.txBand() + QStringLiteral(" / ") + r.txFreq()),
        _buildDetailRow(QStringLiteral("RX:"), r.rxBand() + QStringLiteral(" / ") + r.rxFreq())};
    // With both optional rows, the list reaches four, the most the fixed-height column holds,
    // because `paintRows` does not clip.
    if (!r.myCallsign().isEmpty())
        rows << _buildDetailRow(QStringLiteral("My Call:"), r.myCallsign());
    if (!r.myGrid().isEmpty())
        rows << _buildDetailRow(QStringLiteral("My Grid:"), r.myGrid());
    return rows;
}

QString QsoCardPainter::accessibleText(const QsoRecord& r) {
    // The parts are callsign, satellite, "Added: " plus the date, then each left and right row as
    // "label value". They are joined with ", ", and the result is flattened to one line.
    QStringList parts{r.callsign(), r.satellite(),
                      QStringLiteral("Added: ") + QsoExports::addedDate(r)};
    for (const Row& row : leftRows(r) + rightRows(r))
        parts << row.label + u' ' + row.value;
    return oneLine(parts.join(QStringLiteral(", ")));
}

void QsoCardPainter::paint(QPainter& p, const QRectF& box, const QsoRecord& record, bool buttons,
                           Button hovered, bool focused) const {
    // The save/restore pair keeps the render hints, fonts, pens and brushes set below from leaking
    // to the caller.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    p.fillPath(shape, m_card);
    if (m_dark)
        p.strokePath(shape, QPen(m_border, 1.5));
    // The focus ring is stroked last, so its 2 px pen lies over the 1.5 px dark border.
    if (focused)
        p.strokePath(shape, QPen(ThemeColors::focusColor(), 2));

    const qreal left = box.left() + kPad;
    qreal right = box.right() - kPad;
    if (buttons) {
        paintButton(p, editButtonRect(box), Button::Edit, hovered == Button::Edit);
        paintButton(p, deleteButtonRect(box), Button::Delete, hovered == Button::Delete);
        // The chips end kChipGap before the edit button. For a 300-wide box, the chip line runs
        // from 12 to 228 − 6 = 222, which is 210 wide.
        right = editButtonRect(box).left() - kChipGap;
    }
    paintChips(p, QRectF(left, box.top() + kPad, right - left, kChipRow), record);

    const QRectF panel(left, box.top() + kPad + kChipRow + 10, box.width() - 2 * kPad,
                       4 * kRow + 2 * kPanelPad);
    QPainterPath panelShape;
    panelShape.addRoundedRect(panel, 8, 8);
    p.fillPath(panelShape, m_panel);
    // For a 300-wide box, the panel is 276 wide, so each column is (276 − 16 − 12) / 2 = 124.
    const qreal columnWidth = (panel.width() - 2 * kPanelPad - kColumnGap) / 2;
    const QRectF leftColumn(panel.left() + kPanelPad, panel.top() + kPanelPad, columnWidth,
                            4 * kRow);
    paintRows(p, leftColumn, leftRows(record));
    // The right column gets the same four-row height even when `rightRows` gives only two rows.
    paintRows(p, leftColumn.translated(columnWidth + kColumnGap, 0), rightRows(record));
    p.restore();
}

void QsoCardPainter::paintChips(QPainter& p, const QRectF& line, const QsoRecord& r) const {
    struct Chip {
        QString text;
        const QFont* font;
        QColor ground;
        QColor ink;
        qreal height;
    };
    // Each chip has its own height: the callsign fills the 28 px row, and the other two are 24 and
    // 22, all centred on the line.
    const Chip chips[] = {
        {oneLine(r.callsign()), &m_callsignFont, m_callsignGround, m_callsignInk, kChipRow},
        {oneLine(r.satellite()), &m_satelliteFont, QColor::fromRgba(kGreen600), Qt::white, 24},
        {QStringLiteral("Added: ") + QsoExports::addedDate(r), &m_addedFont,
         QColor::fromRgba(MaterialColors::blue), Qt::white, 22},
    };
    qreal x = line.left();
    for (const Chip& chip : chips) {
        const QFontMetricsF metrics(*chip.font);
        const qreal natural = metrics.horizontalAdvance(chip.text) + 2 * kChipPad;
        // A chip gets its text width plus padding, capped at the space left on the line.
        const qreal width = std::min(natural, line.right() - x);
        // If not even an ellipsis fits, painting stops. Because x only grows, every later chip is
        // dropped too.
        if (width < 2 * kChipPad + metrics.horizontalAdvance(QStringLiteral("…")))
            break;
        const QRectF box(x, line.center().y() - chip.height / 2, width, chip.height);
        QPainterPath shape;
        shape.addRoundedRect(box, 8, 8);
        p.fillPath(shape, chip.ground);
        p.setFont(*chip.font);
        p.setPen(chip.ink);
        p.drawText(box.adjusted(kChipPad, 0, -kChipPad, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   metrics.elidedText(chip.text, Qt::ElideRight, width - 2 * kChipPad + 0.5));
        x += width + kChipGap;
    }
}

// Each label is drawn at its measured width (+1 px), and its value takes whatever is left of the
// column.
void QsoCardPainter::paintRows(QPainter& p, const QRectF& column, const QList<Row>& rows) const {
    const QFontMetricsF labels(m_labelFont);
    const QFontMetricsF values(m_valueFont);
    qreal y = column.top();
    for (const Row& row : rows) {
        const qreal labelWidth = labels.horizontalAdvance(row.label);
        p.setFont(m_labelFont);
        p.setPen(m_label);
        p.drawText(QRectF(column.left(), y, labelWidth + 1, kRow), Qt::AlignLeft | Qt::AlignVCenter,
                   row.label);
        const qreal valueLeft = column.left() + labelWidth + kLabelGap;
        // If a label is wider than the column, the value gets zero width instead of a negative
        // rect.
        const qreal valueWidth = std::max<qreal>(0, column.right() - valueLeft);
        p.setFont(m_valueFont);
        p.setPen(m_value);
        p.drawText(QRectF(valueLeft, y, valueWidth, kRow), Qt::AlignLeft | Qt::AlignVCenter,
                   values.elidedText(oneLine(row.value), Qt::ElideRight, valueWidth));
        // The rows step by a fixed kRow and are not clipped to the column.
        y += kRow;
    }
}

void QsoCardPainter::paintButton(QPainter& p, const QRectF& box, Button which, bool hovered) const {
    const QColor ink = QColor::fromRgba(which == Button::Edit ? kOrange : kRed);
    if (hovered) {
        QColor halo = ink;
        // The hover halo is a circle of the button's own colour at 18 % opacity.
        halo.setAlphaF(0.18);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(box);
    }
    const QPointF c = box.center();
    // For the 28 px button, s ≈ 8.96, so each glyph spans about 18 px around the centre.
    const qreal s = box.width() * 0.32;
    // The brush and pen set here are not reset; the save/restore in `paint` contains them.
    p.setBrush(ink);
    p.setPen(Qt::NoPen);
    if (which == Button::Edit) {
        // A pencil lying from the lower left to the upper right.
        QPainterPath pencil;
        pencil.moveTo(c.x() - s, c.y() + s);
        pencil.lineTo(c.x() - s, c.y() + s * 0.55);
        pencil.lineTo(c.x() + s * 0.5, c.y() - s * 0.95);
        pencil.lineTo(c.x() + s * 0.95, c.y() - s * 0.5);
        pencil.lineTo(c.x() - s * 0.55, c.y() + s);
        pencil.closeSubpath();
        p.drawPath(pencil);
        // The stroke under the pencil sits 1.5 px below its lowest point.
        p.drawRect(QRectF(c.x() - s, c.y() + s + 1.5, 2 * s, 1.5));
    } else {
        // A bin: the lid with its handle, and the body.
        p.drawRoundedRect(QRectF(c.x() - s * 0.75, c.y() - s * 0.55, s * 1.5, s * 1.55), 1.5, 1.5);
        // The lid is wider than the body, and the handle (next rect) sits on top of the lid.
        p.drawRect(QRectF(c.x() - s, c.y() - s * 0.85, 2 * s, s * 0.2));
        p.drawRect(QRectF(c.x() - s * 0.3, c.y() - s * 1.05, s * 0.6, s * 0.25));
    }
}
