/*
 * Builds the pass-list card and the small vector glyphs its buttons use. drawGlyph paints a glyph
 * with QPainter inside a box, and PassGlyphs::icon renders it into a pixmap stored in IconCache
 * under a key of glyph, colour, size and pixel ratio. PassChip is a painted rounded label whose
 * size comes from its text. PassCard reads its record through PassReading once, in the
 * constructor, and lays out three parts: a top line of chips and buttons, a middle line of
 * compass, AOS, LOS, date and duration, and a radio-preset line when one exists. applyTheme
 * recolours these widgets afterwards. Later, refreshCountdown changes only the time-until chip,
 * and only setScheduled changes the bell state held in m_scheduled.
 */
#include "passes/pass_card.h"

#include "app/catalogue/satellite_defaults.h"
#include "app/theme/font_constants.h"
#include "app/theme/icon_cache.h"
#include "app/theme/theme_colors.h"
#include "passes/azimuth_compass.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Glyph = PassGlyphs::Glyph;

// Every coordinate is a fraction of r, half the box width, measured from the box centre, so a
// glyph scales with its box. The pen width grows with r but never drops below 1.4 px. For example,
// an 18-px icon gets a 16-px box, so r = 8 and the pen is max(1.4, 1.28) = 1.4.
void drawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& colour) {
    const QPointF c = box.center();
    const qreal r = box.width() / 2;
    QPen pen(colour, qMax(1.4, r * 0.16), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Search:
        // The lens circle sits up and to the left of centre, and the handle runs from its
        // lower-right edge out toward the corner.
        p.drawEllipse(QPointF(c.x() - r * 0.2, c.y() - r * 0.2), r * 0.5, r * 0.5);
        p.drawLine(QPointF(c.x() + r * 0.16, c.y() + r * 0.16),
                   QPointF(c.x() + r * 0.75, c.y() + r * 0.75));
        break;
    case Glyph::Bell:
    case Glyph::BellRinging: {
        QPainterPath bell;
        bell.moveTo(c.x() - r * 0.6, c.y() + r * 0.45);
        bell.cubicTo(c.x() - r * 0.45, c.y() + r * 0.2, c.x() - r * 0.55, c.y() - r * 0.65, c.x(),
                     c.y() - r * 0.65);
        bell.cubicTo(c.x() + r * 0.55, c.y() - r * 0.65, c.x() + r * 0.45, c.y() + r * 0.2,
                     c.x() + r * 0.6, c.y() + r * 0.45);
        bell.closeSubpath();
        // Only the ringing bell is filled, so the brush is set before the body is drawn and
        // cleared again before the arcs.
        if (glyph == Glyph::BellRinging)
            p.setBrush(colour);
        p.drawPath(bell);
        p.drawLine(QPointF(c.x() - r * 0.12, c.y() + r * 0.68),
                   QPointF(c.x() + r * 0.12, c.y() + r * 0.68));
        if (glyph == Glyph::BellRinging) {
            p.setBrush(Qt::NoBrush);
            // Qt arc angles are in sixteenths of a degree. This left ring mark starts at 100° and
            // sweeps 80°; the right one starts at 0° and sweeps 80°.
            p.drawArc(QRectF(c.x() - r * 0.95, c.y() - r * 0.8, r * 0.5, r * 0.9), 100 * 16,
                      80 * 16);
            p.drawArc(QRectF(c.x() + r * 0.45, c.y() - r * 0.8, r * 0.5, r * 0.9), 0, 80 * 16);
        }
        break;
    }
    case Glyph::Calendar: {
        // The page is 1.3r wide. A header rule runs 0.35r below its top, and two binding tabs
        // cross the top edge at ±0.35r from the centre.
        const QRectF page(c.x() - r * 0.65, c.y() - r * 0.5, r * 1.3, r * 1.2);
        p.drawRoundedRect(page, r * 0.12, r * 0.12);
        p.drawLine(QPointF(page.left(), page.top() + r * 0.35),
                   QPointF(page.right(), page.top() + r * 0.35));
        p.drawLine(QPointF(c.x() - r * 0.35, page.top() - r * 0.2),
                   QPointF(c.x() - r * 0.35, page.top() + r * 0.12));
        p.drawLine(QPointF(c.x() + r * 0.35, page.top() - r * 0.2),
                   QPointF(c.x() + r * 0.35, page.top() + r * 0.12));
        break;
    }
    case Glyph::Info:
        p.drawEllipse(c, r * 0.75, r * 0.75);
        p.drawLine(QPointF(c.x(), c.y() - r * 0.05), QPointF(c.x(), c.y() + r * 0.4));
        // The ring and stem are stroked first. The pen is then dropped so the dot of the "i" is a
        // plain filled disc.
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(c.x(), c.y() - r * 0.35), r * 0.1, r * 0.1);
        break;
    case Glyph::Picture: {
        const QRectF frame(c.x() - r * 0.7, c.y() - r * 0.55, r * 1.4, r * 1.1);
        p.drawRoundedRect(frame, r * 0.1, r * 0.1);
        QPolygonF hill;
        hill << QPointF(frame.left() + r * 0.1, frame.bottom() - r * 0.1)
             << QPointF(c.x() - r * 0.15, c.y()) << QPointF(c.x() + r * 0.15, c.y() + r * 0.25)
             << QPointF(c.x() + r * 0.35, c.y() + r * 0.05)
             << QPointF(frame.right() - r * 0.1, frame.bottom() - r * 0.1);
        p.drawPolyline(hill);
        p.drawEllipse(QPointF(c.x() + r * 0.3, c.y() - r * 0.25), r * 0.1, r * 0.1);
        break;
    }
    case Glyph::Share: {
        const QPointF a(c.x() + r * 0.45, c.y() - r * 0.5), b(c.x() - r * 0.45, c.y()),
            d(c.x() + r * 0.45, c.y() + r * 0.5);
        p.drawLine(a, b);
        p.drawLine(b, d);
        p.setBrush(colour);
        // The two lines are drawn before the brush is set, so the filled dots cover the line ends.
        for (const QPointF& q : {a, b, d})
            p.drawEllipse(q, r * 0.18, r * 0.18);
        break;
    }
    case Glyph::Timeline:
        // The three lines sit at −0.5r, 0 and +0.5r from the centre. Their dots move along at
        // −0.35r, 0 and +0.35r, which gives a diagonal of markers.
        for (int i = 0; i < 3; ++i) {
            const qreal y = c.y() + (i - 1) * r * 0.5;
            p.drawLine(QPointF(c.x() - r * 0.7, y), QPointF(c.x() + r * 0.7, y));
            p.setBrush(colour);
            p.drawEllipse(QPointF(c.x() + (i - 1) * r * 0.35, y), r * 0.14, r * 0.14);
        }
        break;
    case Glyph::Close:
        p.drawLine(QPointF(c.x() - r * 0.5, c.y() - r * 0.5),
                   QPointF(c.x() + r * 0.5, c.y() + r * 0.5));
        p.drawLine(QPointF(c.x() + r * 0.5, c.y() - r * 0.5),
                   QPointF(c.x() - r * 0.5, c.y() + r * 0.5));
        break;
    }
}

// Every label style starts from the global font style, so a change to the global font reaches the
// cards on the next applyTheme.
TextStyle textStyle(int size, QFont::Weight weight, const QColor& colour) {
    return FontConstants::rez_GlobalFontStyle().withSize(size).withWeight(weight).withColor(colour);
}

QColor valueColour() {
    return ThemeColors::textColor();
}
QColor captionColour() {
    return ThemeColors::mutedTextColor();
}

// "N/A° N/A" when the azimuth is missing, as the card and the dialog both show it.
QString azimuthText(std::optional<double> azimuth) {
    // The number and the compass direction both come from the same optional azimuth, so a missing
    // value yields the fallback text in both places.
    return (azimuth ? PassReading::oneDecimal(*azimuth) : QStringLiteral("N/A")) +
           QStringLiteral("° ") + PassReading::_azimuthToDirection(azimuth);
}

// The accessible name doubles as the tooltip, so each of the card's three buttons tells both a
// screen reader and the mouse what it does.
QToolButton* squareButton(QWidget* parent, const QString& name) {
    auto* b = new QToolButton(parent);
    b->setFixedSize(28, 28);
    b->setIconSize(QSize(18, 18));
    b->setAccessibleName(name);
    b->setToolTip(name);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The icon is drawn in the foreground colour, which is also used for the focus border; the
// background fills the rounded button.
void colourButton(QToolButton* b, const QColor& fg, const QColor& bg, Glyph glyph) {
    IconCache::setIcon(b, PassGlyphs::icon(glyph, fg, 18));
    // The palette rather than a style sheet: a list of cards builds many of these.
    b->setStyleSheet(QString("QToolButton { background: %1; border: none; border-radius: 6px; }"
                             " QToolButton:focus { border: 2px solid %2; }")
                         .arg(bg.name(QColor::HexArgb), fg.name(QColor::HexArgb)));
}

// ARGB literals with a full alpha byte, so all three colours are opaque.
const QColor kGreen = QColor(0xFF4CAF50);
const QColor kOrange = QColor(0xFFFF9800);
const QColor kBlue = QColor(0xFF2196F3);

} // namespace

QIcon PassGlyphs::icon(Glyph glyph, const QColor& colour, int size) {
    // The pixel ratio is part of the cache key, so a screen of a different density gets its own
    // sharp pixmap. Without a QGuiApplication, the code uses a ratio of 1.0.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The key combines the enum's integer value, the colour's rgba, the size and the ratio; the
    // lambda is the factory handed to IconCache for that key.
    return IconCache::icon(
        QStringLiteral("pass/%1/%2/%3/%4").arg(int(glyph)).arg(colour.rgba()).arg(size).arg(ratio),
        [=] {
            // The pixmap has size × ratio device pixels but reports the logical size. The glyph
            // box is inset 1 px on every side, so antialiased strokes at the edge are not clipped.
            QPixmap pm(QSize(size, size) * ratio);
            pm.setDevicePixelRatio(ratio);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            drawGlyph(p, glyph, QRectF(1, 1, size - 2, size - 2), colour);
            // The painter is ended before the pixmap is wrapped in a QIcon, so the pixmap is no
            // longer being painted on when it is handed over.
            p.end();
            return QIcon(pm);
        });
}

// The colours may arrive as invalid QColors, as the name and max chips do; setColors fills them in
// later. The fixed size policy makes layouts use sizeHint exactly.
PassChip::PassChip(const QString& text, const QColor& background, const QColor& foreground,
                   QWidget* parent)
    : QWidget(parent), m_text(text), m_background(background), m_foreground(foreground) {
    QFont f = FontConstants::rez_GlobalFontStyle().font;
    f.setPixelSize(10);
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void PassChip::setText(const QString& text) {
    if (text == m_text)
        return;
    // The chip re-lays out only when the text width changes. A countdown tick to text of the same
    // advance only repaints.
    const bool wider =
        fontMetrics().horizontalAdvance(text) != fontMetrics().horizontalAdvance(m_text);
    m_text = text;
    setAccessibleName(text);
    if (wider)
        updateGeometry();
    update();
}

void PassChip::setColors(const QColor& background, const QColor& foreground) {
    m_background = background;
    m_foreground = foreground;
    update();
}

QSize PassChip::sizeHint() const {
    // The width is the text plus 6 px of padding on each side; the height is always 18 px.
    return QSize(fontMetrics().horizontalAdvance(m_text) + 12, 18);
}

void PassChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    // A radius of 9, half the 18-px height, turns the ends into full semicircles.
    p.drawRoundedRect(QRectF(rect()), 9, 9);
    p.setPen(m_foreground);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

// The constructor and heightFor both use this test, so the height computed before a card exists
// matches the rows the card actually builds.
bool PassCard::hasPresetLine(const PassRecord& record, PassReading::NameRule rule) {
    const QString name = PassReading::_getSatelliteName(record, rule);
    return !name.isEmpty() && SatelliteDefaultsData::getDefaults(name).has_value();
}

int PassCard::heightFor(const PassRecord& record, PassReading::NameRule rule) {
    // For example, 108 px without a preset and 108 + 24 = 132 px with one.
    return kBaseHeight + (hasPresetLine(record, rule) ? kPresetHeight : 0);
}

PassCard::PassCard(const PassRecord& record, int index, const Options& options, QWidget* parent)
    : QFrame(parent), m_record(record), m_index(index), m_options(options),
      m_scheduled(options.scheduled) {
    setObjectName("passCard");
    setFixedHeight(heightFor(record, options.rule));
    setAccessibleName(QStringLiteral("Pass #%1").arg(index + 1));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(6);

    // Top line: number, chips, and the three buttons.
    auto* top = new QHBoxLayout;
    top->setSpacing(5);
    m_number = new QLabel(QStringLiteral("Pass #%1").arg(index + 1), this);
    top->addWidget(m_number);
    const QString ownName = PassReading::_getSatelliteName(record, options.rule);
    if (!ownName.isEmpty()) {
        // Built with no colours; applyTheme finds this chip by its object name and colours it for
        // the scheme.
        auto* chip = new PassChip(ownName, {}, {}, this);
        chip->setObjectName("nameChip");
        m_chips << chip;
        top->addWidget(chip);
    }
    // The max chip is created only when an elevation is known. Otherwise m_maxChip stays null, and
    // applyTheme checks for that.
    const std::optional<double> maxEl = PassReading::_getMaxElevation(record);
    if (maxEl) {
        m_maxChip = new PassChip(QStringLiteral("Max: ") + PassReading::_formatElevation(*maxEl),
                                 {}, {}, this);
        m_maxChip->setObjectName("maxChip");
        m_chips << m_maxChip;
        top->addWidget(m_maxChip);
    }
    // The quality chip is always added, even without an elevation; PassQuality chooses its text
    // and both of its colours.
    const QString quality = PassQuality::of(maxEl);
    auto* qualityChip = new PassChip(quality, PassQuality::backgroundColor(quality),
                                     PassQuality::textColor(quality), this);
    qualityChip->setObjectName("qualityChip");
    m_chips << qualityChip;
    top->addWidget(qualityChip);
    // This pointer is looked up in the constructor argument and used only while building.
    // refreshCountdown looks the AOS up again in m_record.
    const PassRecord* aos = PassReading::_getPassValue(record, PassReading::aosKeys);
    m_timeUntil = new PassChip(PassReading::_getTimeUntilPass(aos), kGreen, Qt::white, this);
    m_timeUntil->setObjectName("timeUntilChip");
    m_chips << m_timeUntil;
    top->addWidget(m_timeUntil);
    top->addStretch(1);
    m_bell = squareButton(this, QStringLiteral("Pass alert"));
    m_bell->setCheckable(true);
    m_bell->setChecked(m_scheduled);
    m_calendar = squareButton(this, QStringLiteral("Add to calendar"));
    m_info = squareButton(this, QStringLiteral("Pass details"));
    top->addWidget(m_bell);
    top->addWidget(m_calendar);
    top->addWidget(m_info);
    column->addLayout(top);
    // The bell shows the stored state: a toggle asks the page, which sets it once the alert
    // service has answered.
    connect(m_bell, &QToolButton::toggled, this, [this](bool) {
        {
            // A click has just flipped the checked state. It is put back to m_scheduled at once,
            // and the blocker stops setChecked from emitting toggled again and re-entering this
            // lambda.
            QSignalBlocker block(m_bell);
            m_bell->setChecked(m_scheduled);
        }
        emit notificationToggleRequested();
    });
    connect(m_calendar, &QToolButton::clicked, this, &PassCard::calendarRequested);
    connect(m_info, &QToolButton::clicked, this, &PassCard::detailsRequested);

    // Middle line: path, AOS, LOS, date and duration.
    auto* middle = new QHBoxLayout;
    middle->setSpacing(8);
    // Registers the caption in m_labels and the value in m_values, so applyTheme styles both; the
    // value label is passed in so the caller keeps its pointer.
    auto labelled = [this](const QString& caption, QLabel* value) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        auto* label = new QLabel(caption, this);
        label->setAlignment(Qt::AlignHCenter);
        m_labels << label;
        value->setAlignment(Qt::AlignHCenter);
        m_values << value;
        box->addWidget(label);
        box->addWidget(value);
        box->addStretch(1);
        return box;
    };
    {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        auto* label = new QLabel(QStringLiteral("Path"), this);
        label->setAlignment(Qt::AlignHCenter);
        m_labels << label;
        box->addWidget(label);
        const PassReading::AzimuthPair az = PassReading::_getAosLosAzimuth(record);
        // The compass is a child drawn inside the button and ignores the mouse, so clicks reach
        // the button. The button takes over the compass's accessible description.
        m_compassButton = new QToolButton(this);
        m_compassButton->setFixedSize(30, 30);
        m_compassButton->setAutoRaise(true);
        m_compassButton->setAccessibleName(QStringLiteral("Show compass"));
        m_compassButton->setStyleSheet("QToolButton { border: none; padding: 0; }"
                                       " QToolButton:focus { border: 1px dotted gray; }");
        auto* compass = new AzimuthCompass(az.aos, az.los, 30, m_compassButton);
        compass->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_compassButton->setAccessibleDescription(compass->accessibleDescription());
        connect(m_compassButton, &QToolButton::clicked, this, &PassCard::compassRequested);
        box->addWidget(m_compassButton, 0, Qt::AlignHCenter);
        box->addStretch(1);
        middle->addLayout(box, 1);

        // Two lines: the formatted AOS time, then the azimuth with its direction.
        m_aos = new QLabel(PassReading::_formatTime(aos) + '\n' + azimuthText(az.aos), this);
        middle->addLayout(labelled(QStringLiteral("AOS"), m_aos), 2);
        const PassRecord* los = PassReading::_getPassValue(record, PassReading::losKeys);
        m_los = new QLabel(PassReading::_formatTime(los) + '\n' + azimuthText(az.los), this);
        middle->addLayout(labelled(QStringLiteral("LOS"), m_los), 2);
    }
    {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        // The date label is kept out of m_values, so applyTheme can give it its own blue colour.
        m_date = new QLabel(PassReading::_formatDate(aos), this);
        m_date->setAlignment(Qt::AlignHCenter);
        auto* label = new QLabel(QStringLiteral("Duration"), this);
        label->setAlignment(Qt::AlignHCenter);
        m_labels << label;
        auto* duration = new QLabel(PassReading::_getPassDuration(record), this);
        duration->setAlignment(Qt::AlignHCenter);
        m_values << duration;
        box->addWidget(m_date);
        box->addWidget(label);
        box->addWidget(duration);
        box->addStretch(1);
        middle->addLayout(box, 2);
    }
    column->addLayout(middle, 1);

    // The radio preset of the record's own satellite.
    if (hasPresetLine(record, options.rule)) {
        // hasPresetLine has just found defaults for this same name under the same rule, so the
        // optional holds a value.
        const SatelliteDefaults preset = *SatelliteDefaultsData::getDefaults(ownName);
        m_presetRow = new QWidget(this);
        // The row is 6 px shorter than kPresetHeight because the column's 6-px spacing above it
        // makes up the rest: 18 + 6 = 24.
        m_presetRow->setFixedHeight(kPresetHeight - 6);
        auto* row = new QHBoxLayout(m_presetRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        const QList<QPair<QString, QString>> cells = {{"TX: ", preset.txFreq},
                                                      {"RX: ", preset.rxFreq},
                                                      {"Mode: ", preset.mode},
                                                      {"Tone: ", preset.tone}};
        for (const auto& [label, value] : cells) {
            auto* cell = new QLabel(m_presetRow);
            cell->setTextFormat(Qt::RichText);
            // The cell renders rich text, so both parts are HTML-escaped. Otherwise a frequency or
            // tone containing "<" or "&" would be read as markup.
            cell->setText(
                QStringLiteral("<b>%1</b>%2").arg(label.toHtmlEscaped(), value.toHtmlEscaped()));
            cell->setAccessibleName(label + value);
            cell->setAlignment(Qt::AlignCenter);
            m_values << cell;
            row->addWidget(cell, 1);
        }
        column->addWidget(m_presetRow);
    }
    // Colours are applied last, once every widget they touch exists.
    applyTheme();
}

void PassCard::setScheduled(bool scheduled) {
    // Setting the same state again neither restyles the bell nor touches its check state.
    if (scheduled == m_scheduled)
        return;
    m_scheduled = scheduled;
    applyBell();
}

void PassCard::applyBell() {
    {
        // Blocked so that updating the check state does not emit toggled, which would send another
        // notificationToggleRequested.
        QSignalBlocker block(m_bell);
        m_bell->setChecked(m_scheduled);
    }
    if (m_scheduled)
        colourButton(m_bell, kOrange, QColor(0xFFFFE0B2), Glyph::BellRinging);
    else
        colourButton(m_bell, QColor(0xFF9E9E9E), QColor(0xFFEEEEEE), Glyph::Bell);
    m_bell->setAccessibleDescription(m_scheduled ? QStringLiteral("Alert set")
                                                 : QStringLiteral("No alert"));
}

void PassCard::refreshCountdown() {
    // The AOS is looked up in the stored record on each call; only this chip's text changes.
    m_timeUntil->setText(
        PassReading::_getTimeUntilPass(PassReading::_getPassValue(m_record, PassReading::aosKeys)));
}

void PassCard::applyTheme() {
    // The per-list styles come first. m_aos and m_los are also in m_values through labelled, so
    // their bold style must be applied after that loop or it would be overwritten.
    textStyle(13, QFont::Bold, valueColour()).applyTo(m_number);
    for (QLabel* l : std::as_const(m_labels))
        textStyle(10, QFont::Normal, captionColour()).applyTo(l);
    for (QLabel* l : std::as_const(m_values))
        textStyle(11, QFont::Normal, valueColour()).applyTo(l);
    textStyle(11, QFont::Bold, valueColour()).applyTo(m_aos);
    textStyle(11, QFont::Bold, valueColour()).applyTo(m_los);
    // The date is the only label whose colour depends directly on the dark-mode flag rather than
    // on ThemeColors.
    textStyle(11, QFont::Bold, isDarkMode ? QColor(0xFF64B5F6) : QColor(0xFF1976D2))
        .applyTo(m_date);
    for (PassChip* chip : std::as_const(m_chips)) {
        // Only the name chip changes with the scheme here. The quality and time-until chips keep
        // the colours they were built with.
        if (chip->objectName() == "nameChip")
            chip->setColors(isDarkMode ? QColor(0xFF2A4A6B) : QColor(0xFFE1F5FE),
                            isDarkMode ? QColor(Qt::white) : QColor(0xFF01579B));
    }
    if (m_maxChip) {
        // One Sat pages put the max chip on the panel header colour; other pages use a fixed light
        // blue whatever the scheme.
        if (m_options.rule == PassReading::NameRule::OneSat)
            m_maxChip->setColors(ThemeColors::panelHeaderColor(), kBlue);
        else
            m_maxChip->setColors(QColor(0xFFE3F2FD), QColor(0xFF007AFF));
    }
    colourButton(m_calendar, kGreen, QColor(0xFFE8F5E9), Glyph::Calendar);
    colourButton(m_info, kBlue, QColor(0xFFE3F2FD), Glyph::Info);
    applyBell();
    update();
}

// The texts come in the order the chips were added (name, max, quality, time until), including
// only the chips that exist.
QStringList PassCard::chipTexts() const {
    QStringList texts;
    for (const PassChip* chip : m_chips)
        texts << chip->text();
    return texts;
}

QString PassCard::aosText() const {
    return m_aos->text();
}
QString PassCard::losText() const {
    return m_los->text();
}

void PassCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The bottom inset is 3 px, so the shadow drawn 2 px lower still fits inside the widget.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -3);
    // A light shadow under the card, drawn rather than a graphics effect: the list holds many.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, isDarkMode ? 70 : 30));
    // The shadow is darker in dark mode (alpha 70 rather than 30), so it stays visible against a
    // dark page.
    p.drawRoundedRect(card.translated(0, 2), 12, 12);
    p.setBrush(ThemeColors::cardBackgroundColor());
    p.drawRoundedRect(card, 12, 12);
}
