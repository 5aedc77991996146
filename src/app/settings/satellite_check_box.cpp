/*
 * Draws the satellite tick boxes: the label colour and weight mark satellites with images (SSTV
 * blue, SSDV green, otherwise plain), and an SSDV satellite also gets a green dot after its name.
 * SatelliteLegend shows the three colours as dots with captions. SatelliteColumns lays a list of
 * names out as boxes in two columns and reports each tick by its index in that list. Colours are
 * read from isDarkMode when asked for, so restyle() and applyTheme() must run again after the mode
 * changes.
 */
#include "app/settings/satellite_check_box.h"

#include "app/catalogue/satellite_defaults.h"
#include "app/theme/font_constants.h"
#include "app/theme/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

QColor SatelliteCheckBox::sstvBlue() {
    return isDarkMode ? QColor(0xFF64B4FF) : QColor(0xFF003296);
}

QColor SatelliteCheckBox::ssdvGreen() {
    return isDarkMode ? QColor(0xFF64DC64) : QColor(0xFF007800);
}

// SSTV is checked first, so a satellite with both SSTV and SSDV gets the blue label.
QColor SatelliteCheckBox::labelColor(const QString& name) {
    if (SstvSatelliteData::hasSstv(name))
        return sstvBlue();
    if (SstvSatelliteData::hasSsdv(name))
        return ssdvGreen();
    return isDarkMode ? QColor(0xFFC8DCF0) : QColor(Qt::black);
}

// m_ssdvDot is fixed from the name here. Calling restyle() at once gives a new box its font and
// colour before any theme change.
SatelliteCheckBox::SatelliteCheckBox(const QString& name, QWidget* parent)
    : ThemedCheckBox(name, parent), m_ssdvDot(SstvSatelliteData::hasSsdv(name)) {
    setObjectName("sat_" + name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    restyle();
}

void SatelliteCheckBox::restyle() {
    const QString name = text();
    const bool images = SstvSatelliteData::hasSstv(name) || SstvSatelliteData::hasSsdv(name);
    QFont f = FontConstants::rez_GlobalFontStyle().font;
    // Names of up to 25 characters get 10 px; a 26-character name drops to 8 px.
    f.setPixelSize(name.size() <= 25 ? 10 : 8);
    f.setWeight(images ? QFont::DemiBold : QFont::Normal);
    setFont(f);
    setTextColor(labelColor(name));
    setToolTip(name);
}

QSize SatelliteCheckBox::sizeHint() const {
    QSize s = ThemedCheckBox::sizeHint();
    // The 10 px added to the width is the room paintLabel keeps for the SSDV dot. The height never
    // goes below 26.
    return QSize(s.width() + (m_ssdvDot ? 10 : 0), qMax(s.height(), 26));
}

QSize SatelliteCheckBox::minimumSizeHint() const {
    // Narrow columns elide the name rather than push the page wider.
    return QSize(kIndicator + kGap + 40, sizeHint().height());
}

void SatelliteCheckBox::paintLabel(QPainter& p, const QRect& box) {
    const int dotRoom = m_ssdvDot ? 10 : 0;
    const QFontMetrics fm(font());
    // The name is elided to the box width minus the dot room. For example, a 100 px box with a dot
    // leaves 90 px for text. qMax keeps a very narrow box from passing a negative width.
    const QString shown = fm.elidedText(text(), Qt::ElideRight, qMax(0, box.width() - dotRoom));
    p.setPen(m_textColor);
    p.setFont(font());
    p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
    if (m_ssdvDot) {
        // The dot follows the elided text that is actually drawn, 4 px after it; the centre sits 3
        // px further on, which equals the radius.
        const qreal x = box.left() + fm.horizontalAdvance(shown) + 4;
        p.setPen(Qt::NoPen);
        p.setBrush(ssdvGreen());
        p.drawEllipse(QPointF(x + 3, box.center().y() + 0.5), 3, 3);
    }
}

SatelliteLegend::SatelliteLegend(QWidget* parent) : QWidget(parent) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    // The order of these captions matches the colour order in applyTheme.
    const QStringList texts = {"FM Only", "With SSTV", "With SSDV"};
    for (int i = 0; i < texts.size(); ++i) {
        auto* dot = new QLabel;
        dot->setFixedSize(10, 10);
        dot->setAccessibleName(texts[i] + " colour");
        m_dots << dot;
        auto* label = new QLabel(texts[i]);
        m_texts << label;
        l->addWidget(dot);
        l->addWidget(label);
        if (i + 1 < texts.size())
            l->addSpacing(16);
    }
    l->addStretch(1);
}

// The dots stay blank until this runs, because the constructor only sizes them.
void SatelliteLegend::applyTheme() {
    const QColor colours[3] = {isDarkMode ? QColor(0xFFF0F0F0) : QColor(Qt::black),
                               SatelliteCheckBox::sstvBlue(), SatelliteCheckBox::ssdvGreen()};
    for (int i = 0; i < m_dots.size() && i < 3; ++i) {
        // Drawn for the pixel ratio of the screen the dot is on.
        const qreal dpr = m_dots[i]->devicePixelRatioF();
        const int diameter = m_dots[i]->width();
        // The pixmap has device-pixel size, so a 10 px dot at ratio 2 becomes 20×20, which is then
        // shown at 10 logical px.
        QPixmap pm(QSize(diameter, diameter) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colours[i]);
        p.drawEllipse(QRectF(0, 0, diameter, diameter));
        p.end();
        m_dots[i]->setPixmap(pm);
    }
    for (QLabel* text : std::as_const(m_texts))
        FontConstants::rez_GlobalFontStyle()
            .withSize(14)
            .withWeight(QFont::Normal)
            .withColor(ThemeColors::textColor())
            .applyTo(text);
}

SatelliteColumns::SatelliteColumns(const QStringList& names, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const int n = int(names.size());
    // The left column takes the extra box: 5 names give 3 on the left and 2 on the right.
    const int leftCount = (n + 1) / 2;
    for (int c = 0; c < 2; ++c) {
        auto* column = new QWidget;
        column->setObjectName(c == 0 ? "satelliteColumnLeft" : "satelliteColumnRight");
        m_columns[c] = new QVBoxLayout(column);
        m_columns[c]->setContentsMargins(0, 0, 0, 0);
        m_columns[c]->setSpacing(0);
        row->addWidget(column, 1);
    }
    for (int i = 0; i < n; ++i) {
        auto* box = new SatelliteCheckBox(names[i]);
        m_boxes << box;
        connect(box, &QCheckBox::toggled, this,
                [this, i](bool checked) { emit ticked(i, checked); });
        m_columns[i < leftCount ? 0 : 1]->addWidget(box);
    }
    // The stretch keeps the boxes packed at the top of each column.
    for (auto* column : m_columns)
        column->addStretch(1);
}

// This is a linear search; with duplicate names the first box wins, and an unknown name gives
// nullptr.
SatelliteCheckBox* SatelliteColumns::box(const QString& name) const {
    for (auto* box : m_boxes)
        if (box->satelliteName() == name)
            return box;
    return nullptr;
}

QList<SatelliteCheckBox*> SatelliteColumns::column(int column) const {
    QList<SatelliteCheckBox*> boxes;
    if (column < 0 || column > 1 || !m_columns[column])
        return boxes;
    QVBoxLayout* layout = m_columns[column];
    // Layout items without a widget, such as the trailing stretch, give a null cast and are
    // skipped.
    for (int i = 0; i < layout->count(); ++i)
        if (auto* box = qobject_cast<SatelliteCheckBox*>(layout->itemAt(i)->widget()))
            boxes << box;
    return boxes;
}

void SatelliteColumns::setTicked(int index, bool ticked) {
    if (index < 0 || index >= m_boxes.size())
        return;
    // The blocker stops toggled, so setting a box from code does not emit ticked back to the
    // caller.
    const QSignalBlocker block(m_boxes[index]);
    m_boxes[index]->setChecked(ticked);
}

void SatelliteColumns::restyle() {
    for (auto* box : std::as_const(m_boxes))
        box->restyle();
}
