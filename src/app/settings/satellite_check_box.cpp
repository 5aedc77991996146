#include "app/settings/satellite_check_box.h"

#include "app/catalogue/satellite_defaults.h"
#include "app/theme/font_constants.h"
#include "app/theme/theme_colors.h"

#include <QPainter>

QColor SatelliteCheckBox::sstvBlue() {
    return isDarkMode ? QColor(0xFF64B4FF) : QColor(0xFF003296);
}

QColor SatelliteCheckBox::ssdvGreen() {
    return isDarkMode ? QColor(0xFF64DC64) : QColor(0xFF007800);
}

QColor SatelliteCheckBox::labelColor(const QString& name) {
    if (SstvSatelliteData::hasSstv(name))
        return sstvBlue();
    if (SstvSatelliteData::hasSsdv(name))
        return ssdvGreen();
    return isDarkMode ? QColor(0xFFC8DCF0) : QColor(Qt::black);
}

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
    f.setPixelSize(name.size() <= 25 ? 10 : 8);
    f.setWeight(images ? QFont::DemiBold : QFont::Normal);
    setFont(f);
    setTextColor(labelColor(name));
    setToolTip(name);
}

QSize SatelliteCheckBox::sizeHint() const {
    QSize s = ThemedCheckBox::sizeHint();
    return QSize(s.width() + (m_ssdvDot ? 10 : 0), qMax(s.height(), 26));
}

QSize SatelliteCheckBox::minimumSizeHint() const {
    // Narrow columns elide the name rather than push the page wider.
    return QSize(kIndicator + kGap + 40, sizeHint().height());
}

void SatelliteCheckBox::paintLabel(QPainter& p, const QRect& box) {
    const int dotRoom = m_ssdvDot ? 10 : 0;
    const QFontMetrics fm(font());
    const QString shown = fm.elidedText(text(), Qt::ElideRight, qMax(0, box.width() - dotRoom));
    p.setPen(m_textColor);
    p.setFont(font());
    p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
    if (m_ssdvDot) {
        const qreal x = box.left() + fm.horizontalAdvance(shown) + 4;
        p.setPen(Qt::NoPen);
        p.setBrush(ssdvGreen());
        p.drawEllipse(QPointF(x + 3, box.center().y() + 0.5), 3, 3);
    }
}
