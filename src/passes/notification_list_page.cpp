/*
 * Builds the page that lists scheduled pass alerts as cards, along with the card widget and the
 * small helpers used to draw it. Loading waits for the next event-loop turn; it then replaces the
 * alert list, rebuilds every card and restarts a one-second timer that refreshes each countdown
 * chip. A card's delete button goes through a confirmation dialog before the service cancels the
 * alert and the list reloads, and its compass opens the compass dialog. The export menu passes
 * CSV, JSON, email and image shares to ExportRunner; only the image share raises a scrim over the
 * body, which stays until its written callback clears it.
 */
#include "passes/notification_list_page.h"

#include "app/alerts/notification_service.h"
#include "app/catalogue/satellite_defaults.h"
#include "app/export/export_runner.h"
#include "app/settings/settings_dialogs.h"
#include "app/theme/font_constants.h"
#include "app/theme/icon_cache.h"
#include "app/theme/style_sheets.h"
#include "app/theme/theme_colors.h"
#include "app/widgets/api_hit_counter_bar.h"
#include "passes/alert_list_exports.h"
#include "passes/alert_list_rules.h"
#include "passes/azimuth_compass.h"
#include "passes/compass_dialog.h"
#include "passes/passes_logging.h"
#include "platform/busy_indicator.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/rebuild_notifier.h"
#include "platform/snack_bar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// kYes is Accepted and kNo is 2, both different from Rejected, so a finished handler can tell
// Delete, Cancel and no answer apart.
constexpr int kYes = QDialog::Accepted; // Rejected (Esc, a click outside) is no answer
constexpr int kNo = 2;

constexpr QRgb kChipGreen = 0xFFC8E6C9;
constexpr QRgb kChipGreenText = 0xFF388E3C;
constexpr QRgb kBinInk = 0xFFD32F2F;
constexpr QRgb kBinGround = 0xFFFFCDD2;

// Returns a copy of the global text style with size, weight and colour replaced; callers either
// take its font or apply it to a label.
TextStyle textStyle(qreal size, QFont::Weight weight, const QColor& colour) {
    return FontConstants::rez_GlobalFontStyle().withSize(size).withWeight(weight).withColor(colour);
}

QString hex(QRgb rgb) {
    return QColor::fromRgba(rgb).name();
}

QString chipSheet(const QColor& ground, const QColor& ink) {
    return QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 6px; "
                          "padding: 2px 7px; }")
        .arg(StyleSheets::rgba(ground), StyleSheets::rgba(ink));
}

// A rounded, padded label in the given colours. The Maximum horizontal policy keeps each chip at
// the width of its text instead of sharing the row's spare space.
QLabel* chip(const QString& text, const QColor& ground, const QColor& ink, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(textStyle(11, QFont::Bold, ink).font);
    label->setStyleSheet(chipSheet(ground, ink));
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

// The page's line icons, drawn for the screen's pixel ratio.
enum class Glyph { Share, Hourglass, Bin, Info, BellOff, Image, Table, Code, Mail };

// Allocates size * ratio device pixels and sets that ratio on the pixmap, so the code below paints
// in logical units from 0 to size, with every coordinate a fraction of size. The pen width is size
// / 12 but never less than 1.5: an 18 px glyph gets 1.5 and the 64 px bell gets about 5.3.
QPixmap glyphPixmap(Glyph glyph, int size, const QColor& ink, qreal ratio) {
    QPixmap pix(QSize(size, size) * ratio);
    pix.setDevicePixelRatio(ratio);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPen pen(ink, std::max<qreal>(1.5, s / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Share: {
        const QPointF a(s * 0.72, s * 0.22), b(s * 0.28, s * 0.5), c(s * 0.72, s * 0.78);
        p.drawLine(a, b);
        p.drawLine(b, c);
        // The three dots are filled with the ink and no pen, on top of the two lines already
        // drawn.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (const QPointF& pt : {a, b, c})
            p.drawEllipse(pt, s * 0.12, s * 0.12);
        break;
    }
    case Glyph::Hourglass: {
        QPainterPath path;
        path.moveTo(s * 0.25, s * 0.15);
        path.lineTo(s * 0.75, s * 0.15);
        path.lineTo(s * 0.5, s * 0.5);
        path.lineTo(s * 0.75, s * 0.85);
        path.lineTo(s * 0.25, s * 0.85);
        path.lineTo(s * 0.5, s * 0.5);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Glyph::Bin: {
        p.drawLine(QPointF(s * 0.2, s * 0.27), QPointF(s * 0.8, s * 0.27));
        p.drawLine(QPointF(s * 0.4, s * 0.17), QPointF(s * 0.6, s * 0.17));
        QPainterPath body;
        body.moveTo(s * 0.28, s * 0.3);
        body.lineTo(s * 0.33, s * 0.84);
        body.lineTo(s * 0.67, s * 0.84);
        body.lineTo(s * 0.72, s * 0.3);
        p.drawPath(body);
        p.drawLine(QPointF(s * 0.45, s * 0.42), QPointF(s * 0.46, s * 0.72));
        p.drawLine(QPointF(s * 0.55, s * 0.42), QPointF(s * 0.54, s * 0.72));
        break;
    }
    case Glyph::Info: {
        p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        p.drawLine(QPointF(s * 0.5, s * 0.45), QPointF(s * 0.5, s * 0.7));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(s * 0.5, s * 0.31), s * 0.05, s * 0.05);
        break;
    }
    case Glyph::BellOff: {
        QPainterPath bell;
        bell.moveTo(s * 0.22, s * 0.7);
        bell.cubicTo(s * 0.3, s * 0.55, s * 0.25, s * 0.2, s * 0.5, s * 0.2);
        bell.cubicTo(s * 0.75, s * 0.2, s * 0.7, s * 0.55, s * 0.78, s * 0.7);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(QPointF(s * 0.43, s * 0.8), QPointF(s * 0.57, s * 0.8));
        p.drawLine(QPointF(s * 0.15, s * 0.12), QPointF(s * 0.85, s * 0.88));
        break;
    }
    case Glyph::Image: {
        p.drawRoundedRect(QRectF(s * 0.12, s * 0.2, s * 0.76, s * 0.6), s * 0.06, s * 0.06);
        QPainterPath hills;
        hills.moveTo(s * 0.18, s * 0.74);
        hills.lineTo(s * 0.4, s * 0.48);
        hills.lineTo(s * 0.55, s * 0.63);
        hills.lineTo(s * 0.65, s * 0.54);
        hills.lineTo(s * 0.82, s * 0.74);
        p.drawPath(hills);
        p.drawEllipse(QPointF(s * 0.66, s * 0.36), s * 0.06, s * 0.06);
        break;
    }
    case Glyph::Table: {
        const QRectF r(s * 0.15, s * 0.2, s * 0.7, s * 0.6);
        p.drawRect(r);
        p.drawLine(QPointF(r.left(), s * 0.4), QPointF(r.right(), s * 0.4));
        p.drawLine(QPointF(r.left(), s * 0.6), QPointF(r.right(), s * 0.6));
        p.drawLine(QPointF(s * 0.42, r.top()), QPointF(s * 0.42, r.bottom()));
        break;
    }
    case Glyph::Code: {
        p.drawPolyline(QPolygonF{QPointF(s * 0.35, s * 0.28), QPointF(s * 0.15, s * 0.5),
                                 QPointF(s * 0.35, s * 0.72)});
        p.drawPolyline(QPolygonF{QPointF(s * 0.65, s * 0.28), QPointF(s * 0.85, s * 0.5),
                                 QPointF(s * 0.65, s * 0.72)});
        p.drawLine(QPointF(s * 0.56, s * 0.22), QPointF(s * 0.44, s * 0.78));
        break;
    }
    case Glyph::Mail: {
        const QRectF r(s * 0.12, s * 0.24, s * 0.76, s * 0.52);
        p.drawRect(r);
        p.drawPolyline(QPolygonF{r.topLeft(), QPointF(s * 0.5, s * 0.54), r.topRight()});
        break;
    }
    }
    return pix;
}

// The cache key joins the glyph's enum value, the size and the ink as eight hex digits; the red 18
// px bin becomes alerts/2/18/ffd32f2f. The factory builds an icon holding pixmaps for ratios 1, 2
// and 3.
QIcon glyphIcon(Glyph glyph, int size, const QColor& ink) {
    const QString key = QStringLiteral("alerts/%1/%2/%3")
                            .arg(int(glyph))
                            .arg(size)
                            .arg(ink.rgba(), 8, 16, QLatin1Char('0'));
    return IconCache::icon(key, [=] {
        QIcon icon;
        for (qreal ratio : {1.0, 2.0, 3.0})
            icon.addPixmap(glyphPixmap(glyph, size, ink, ratio));
        return icon;
    });
}

// The compass of a card as a button, so the keyboard and a screen reader reach it too.
class CompassTap : public QAbstractButton {
public:
    // Takes the compass as a child 4 px in from each edge and sizes itself to the compass plus 8
    // px. The compass ignores the mouse, so every click lands on the button and emits clicked.
    CompassTap(AzimuthCompass* compass, QWidget* parent) : QAbstractButton(parent) {
        compass->setParent(this);
        compass->move(4, 4);
        compass->setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(compass->sizeHint() + QSize(8, 8));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // Paints only a focus ring, because the compass child draws the dial; without focus this
    // button draws nothing.
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ThemeColors::focusColor(), 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
};

// "Cancel Notification": a divider, the question, "Cancel" and "Delete". Esc and a click outside
// close it without an answer.
class CancelNotificationDialog : public SettingsDialog {
public:
    // Cancel finishes with kNo and Delete with kYes; any other way of closing finishes with a
    // different result, which the page treats as no answer.
    CancelNotificationDialog(QWidget* parent, const QString& message)
        : SettingsDialog(parent, QStringLiteral("Cancel Notification")) {
        setObjectName("CancelNotificationDialog");
        auto* title = new QLabel(QStringLiteral("Cancel Notification"));
        title->setFont(textStyle(13, QFont::Bold, Qt::white).font);
        addText(title);
        body()->addWidget(title);
        addDivider();
        auto* text = new QLabel(message);
        text->setObjectName("message");
        text->setWordWrap(true);
        text->setFont(textStyle(11, QFont::Normal, Qt::white).font);
        addText(text);
        body()->addWidget(text);
        const QuestionButtons answer = addQuestionButtons(
            QStringLiteral("Delete"), QStringLiteral("deleteButton"), QColor(kBinInk));
        connect(answer.cancel, &QPushButton::clicked, this, [this] { done(kNo); });
        connect(answer.action, &QPushButton::clicked, this, [this] { done(kYes); });
        rebuild();
    }
};

} // namespace

// ----- NotificationCard -----

NotificationCard::NotificationCard(const ScheduledNotification& alert,
                                   const ScheduledNotification* previous, QWidget* parent)
    : QWidget(parent), m_alert(alert), m_level(AlertListRules::_detectConflict(previous, alert)) {
    // The conflict level set in the initialiser compares this alert with the one before it in the
    // list; the first card is given a null previous alert.
    setObjectName("NotificationCard");
    setAccessibleName(alert.satelliteName);
    auto* column = new QVBoxLayout(this);
    // The 5 px bar on the left edge stays clear of the content.
    column->setContentsMargins(5 + 10, 10, 10, 10);
    column->setSpacing(10);

    // The colour scheme is read once here, so a card keeps these colours until the page deletes
    // and recreates it during rebuild.
    const bool dark = isDarkMode;
    const QColor chipGround = dark ? ThemeColors::inputBackgroundColor() : QColor(0xFFE3F2FD);
    const QColor chipInk = dark ? QColor(Qt::white) : QColor(0xFF0D47A1);
    const QString quality = AlertListRules::quality(alert.maxElevation);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(chip(alert.satelliteName, chipGround, chipInk, this));
    top->addWidget(chip(QStringLiteral("Max: ") + AlertListRules::degrees(alert.maxElevation),
                        chipGround, chipInk, this));
    top->addWidget(chip(quality, AlertListRules::qualityBackground(quality),
                        AlertListRules::qualityText(quality), this));
    top->addStretch(1);
    // The date and the countdown both come from the AOS time; only the countdown is refreshed
    // afterwards, through updateCountdown.
    m_date = chip(AlertListRules::_formatDate(alert.aosTime), QColor::fromRgba(kChipGreen),
                  QColor::fromRgba(kChipGreenText), this);
    m_date->setObjectName("dateChip");
    m_countdown = chip(AlertListRules::_getTimeUntilPass(alert.aosTime),
                       QColor::fromRgba(kChipGreen), QColor::fromRgba(kChipGreenText), this);
    m_countdown->setObjectName("countdownChip");
    top->addWidget(m_date);
    top->addWidget(m_countdown);
    m_delete = new QToolButton(this);
    m_delete->setObjectName("deleteButton");
    m_delete->setAccessibleName(QStringLiteral("Cancel the notification for ") +
                                alert.satelliteName);
    m_delete->setToolTip(QStringLiteral("Cancel notification"));
    m_delete->setIcon(glyphIcon(Glyph::Bin, 18, QColor::fromRgba(kBinInk)));
    m_delete->setIconSize(QSize(18, 18));
    m_delete->setCursor(Qt::PointingHandCursor);
    m_delete->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: none; "
                                           "border-radius: 6px; padding: 3px; }"
                                           "QToolButton:focus { border: 1px solid %2; }")
                                .arg(hex(kBinGround), hex(kBinInk)));
    top->addWidget(m_delete);
    // The card only emits deleteRequested; confirming and cancelling the alert are left to the
    // page.
    connect(m_delete, &QToolButton::clicked, this, &NotificationCard::deleteRequested);
    column->addLayout(top);

    const QColor labelInk = dark ? QColor(Qt::white) : QColor(0xFF0D2A4A);
    const QColor valueInk = dark ? QColor::fromRgbF(1, 1, 1, 0.85) : QColor(0xFF102030);
    auto* details = new QHBoxLayout;
    details->setSpacing(8);
    // Adds one titled column to the details row. With an extra widget, the heading and widget are
    // centred and the column gets no stretch; otherwise the heading is left-aligned and the column
    // gets stretch 1. Each value label is also appended to labels, which is how aosLines, losLines
    // and durationLines read the texts back.
    auto addColumn = [&](const QString& title, QWidget* extra, const QStringList& lines,
                         QList<QLabel*>* labels) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        auto* heading = new QLabel(title, this);
        textStyle(12, QFont::Bold, labelInk).applyTo(heading);
        box->addWidget(heading, 0, extra ? Qt::AlignHCenter : Qt::AlignLeft);
        if (extra)
            box->addWidget(extra, 0, Qt::AlignHCenter);
        for (const QString& line : lines) {
            auto* value = new QLabel(line, this);
            textStyle(12, QFont::Normal, valueInk).applyTo(value);
            box->addWidget(value);
            labels->append(value);
        }
        box->addStretch(1);
        details->addLayout(box, extra ? 0 : 1);
    };

    // Sized 30 and wrapped in a CompassTap, whose clicked signal becomes compassRequested.
    m_compass = new AzimuthCompass(alert.aosAzimuth, alert.losAzimuth, 30);
    auto* tap = new CompassTap(m_compass, this);
    tap->setObjectName("compassButton");
    tap->setAccessibleName(QStringLiteral("Sky plot of the pass of ") + alert.satelliteName);
    m_compassButton = tap;
    connect(tap, &QAbstractButton::clicked, this, &NotificationCard::compassRequested);

    // When the satellite has stored defaults, each column gains lines: TX under AOS, RX under LOS,
    // and mode and tone under Duration.
    const auto preset = SatelliteDefaultsData::getDefaults(alert.satelliteName);
    auto azimuth = [](double az) {
        return AlertListRules::degrees(az) + QLatin1Char(' ') +
               AlertListRules::_azimuthToDirection(az);
    };
    QStringList aos{AlertListRules::_formatTime(alert.aosTime), azimuth(alert.aosAzimuth)};
    // The LOS time is not stored in the alert; it is worked out from the AOS time and the duration
    // text.
    QStringList los{AlertListRules::_formatTime(
                        AlertListRules::_calculateLosTime(alert.aosTime, alert.duration)),
                    azimuth(alert.losAzimuth)};
    QStringList duration{alert.duration};
    if (preset) {
        aos << QStringLiteral("TX: ") + preset->txFreq;
        los << QStringLiteral("RX: ") + preset->rxFreq;
        duration << QStringLiteral("Mode: ") + preset->mode
                 << QStringLiteral("Tone: ") + preset->tone;
    }
    // The Path column has no value lines, so its label list is thrown away.
    QList<QLabel*> none;
    addColumn(QStringLiteral("Path"), tap, {}, &none);
    addColumn(QStringLiteral("AOS"), nullptr, aos, &m_aos);
    addColumn(QStringLiteral("LOS"), nullptr, los, &m_los);
    addColumn(QStringLiteral("Duration"), nullptr, duration, &m_duration);
    column->addLayout(details);
}

namespace {
QStringList textsOf(const QList<QLabel*>& labels) {
    QStringList texts;
    for (const QLabel* l : labels)
        texts << l->text();
    return texts;
}
} // namespace

QStringList NotificationCard::aosLines() const {
    return textsOf(m_aos);
}

QStringList NotificationCard::losLines() const {
    return textsOf(m_los);
}

QStringList NotificationCard::durationLines() const {
    return textsOf(m_duration);
}

// Setting the text only when it changes saves the label a relayout and repaint on every one-second
// tick.
void NotificationCard::updateCountdown() {
    const QString text = AlertListRules::_getTimeUntilPass(m_alert.aosTime);
    if (m_countdown->text() != text)
        m_countdown->setText(text);
}

void NotificationCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 px border stroke inside the widget and aligned to whole
    // pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    if (isDarkMode) {
        p.fillPath(shape, ThemeColors::cardBackgroundColor());
        p.strokePath(shape, QPen(ThemeColors::dialogBorderColor(), 1));
    } else {
        QLinearGradient ground(box.topLeft(), box.bottomRight());
        ground.setColorAt(0, QColor(0xFF2196F3));
        ground.setColorAt(1, QColor(0xFFC4F1ED));
        p.fillPath(shape, ground);
    }
    // The conflict bar is 5 px wide at 60 % opacity; clipping to the rounded shape makes its left
    // corners follow the 8 px radius.
    QColor bar = AlertListRules::conflictColor(m_level);
    bar.setAlphaF(0.6);
    p.setClipPath(shape);
    p.fillRect(QRectF(0, 0, 5, height()), bar);
}

// ----- NotificationListPage -----

NotificationListPage::NotificationListPage(NotificationService* service, QWidget* parent)
    : QWidget(parent), _notificationService(service ? service : &NotificationService::_instance()) {
    // A null service in the initialiser falls back to the shared NotificationService instance.
    setObjectName("NotificationListPageRoute");
    // The usage bar goes in its own 60 px slot, the export menu beside it.
    m_frame = SecondaryPageFrame::build(this, {0});
    m_usageBar = new ApiHitCounterBar(m_frame.topBar);
    m_frame.topBar->setTrailing(m_usageBar, 60);

    m_exportButton = new QToolButton(m_frame.topBar);
    m_exportButton->setObjectName("exportButton");
    m_exportButton->setAccessibleName(QStringLiteral("Export notifications"));
    m_exportButton->setToolTip(QStringLiteral("Export notifications"));
    // InstantPopup opens the menu on any click, and the hidden menu indicator leaves only the icon
    // showing.
    m_exportButton->setPopupMode(QToolButton::InstantPopup);
    m_exportButton->setAutoRaise(true);
    m_exportButton->setIconSize(QSize(22, 22));
    m_exportButton->setStyleSheet(
        QStringLiteral("QToolButton { border: none; padding: 4px; }"
                       "QToolButton::menu-indicator { image: none; width: 0px; }"));
    m_exportMenu = new QMenu(m_exportButton);
    const QList<std::tuple<Glyph, QString, QString>> entries{
        {Glyph::Image, QStringLiteral("Share as Image"), QStringLiteral("image")},
        {Glyph::Table, QStringLiteral("Share as CSV"), QStringLiteral("csv")},
        {Glyph::Code, QStringLiteral("Share as JSON"), QStringLiteral("json")},
        {Glyph::Mail, QStringLiteral("Send via Email"), QStringLiteral("email")},
    };
    // Each entry's value is stored as the action's data and passed to onExportSelected. The
    // init-capture copies it because structured bindings cannot be captured directly before C++20.
    for (const auto& [glyph, text, value] : entries) {
        QAction* action = m_exportMenu->addAction(glyphIcon(glyph, 18, QColor(0xFF1976D2)), text);
        action->setData(value);
        connect(action, &QAction::triggered, this,
                [this, value = value] { onExportSelected(value); });
    }
    m_exportButton->setMenu(m_exportMenu);
    m_frame.topBar->setTrailing(m_exportButton, 40);
    // Back pops the navigator when one exists and does nothing otherwise.
    connect(m_frame.topBar, &PageTopBar::backRequested, this, [] {
        if (auto* nav = Navigator::instance())
            nav->pop();
    });

    // Order matters: rebuild styles the widgets that buildBody and buildScrim create, and it runs
    // before the first load so the page is already themed.
    buildBody();
    buildScrim();
    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this,
            &NotificationListPage::rebuild);
    rebuild();
    _loadNotifications();
    _cleanupOldTempFiles();
}

NotificationListPage::~NotificationListPage() {
    // Stopping the timer ends the countdown ticks immediately.
    if (_countdownTimer)
        _countdownTimer->stop();
    // The question was about this page's list: it goes with the page, unanswered.
    if (m_confirm) {
        // Disconnecting first stops reject's finished signal from reaching the answer handler, so
        // no cancellation runs for a page that is being destroyed.
        disconnect(m_confirm, nullptr, this, nullptr);
        m_confirm->reject();
    }
}

void NotificationListPage::buildBody() {
    m_frame.body->addWidget(buildEmptyView());
    m_frame.body->addWidget(buildListView());
    // The body's resizes are watched so the scrim, which sits outside the stack's layout, can be
    // resized to cover it.
    m_frame.body->installEventFilter(this);
}

QWidget* NotificationListPage::buildEmptyView() {
    auto* view = new QWidget(m_frame.body);
    auto* layout = new QVBoxLayout(view);
    // The stretches above and below centre the bell, title and hint vertically; the icon pixmap is
    // set in rebuild so it follows the theme.
    layout->addStretch(1);
    m_emptyIcon = new QLabel(view);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyIcon->setAccessibleName(QStringLiteral("No notifications"));
    m_emptyTitle = new QLabel(QStringLiteral("No Scheduled Notifications"), view);
    m_emptyText = new QLabel(QStringLiteral("Set notification alerts from pass results"), view);
    for (QLabel* l : {m_emptyTitle, m_emptyText}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
    }
    layout->addWidget(m_emptyIcon);
    layout->addSpacing(12);
    layout->addWidget(m_emptyTitle);
    layout->addSpacing(4);
    layout->addWidget(m_emptyText);
    layout->addStretch(1);
    return view;
}

QWidget* NotificationListPage::buildListView() {
    auto* view = new QWidget(m_frame.body);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    auto* strip = new QHBoxLayout;
    strip->setSpacing(8);
    m_stripIcon = new QLabel(view);
    m_stripIcon->setFixedSize(18, 18);
    m_strip = new QLabel(view);
    m_strip->setObjectName("infoStrip");
    strip->addWidget(m_stripIcon);
    strip->addWidget(m_strip, 1);
    layout->addLayout(strip);

    m_scroll = new QScrollArea(view);
    // widgetResizable makes the card box follow the viewport's width; with the horizontal bar off,
    // cards are laid out to that width instead of scrolling sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_cardBox = new QWidget;
    m_cardBox->setAutoFillBackground(false);
    m_cardLayout = new QVBoxLayout(m_cardBox);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->setSpacing(12);
    // The trailing stretch keeps the cards packed at the top; rebuildCards inserts each card in
    // front of it.
    m_cardLayout->addStretch(1);
    m_scroll->setWidget(m_cardBox);
    // The page's gradient shows through; the scroll area fills its content by default.
    m_cardBox->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);
    return view;
}

void NotificationListPage::buildScrim() {
    // Over the whole body, not part of its stack.
    m_scrim = new QWidget(m_frame.body);
    m_scrim->setObjectName("exportScrim");
    m_scrim->setAttribute(Qt::WA_StyledBackground);
    // Half-transparent black over the page, with the box centred on top.
    m_scrim->setStyleSheet(QStringLiteral("#exportScrim { background-color: rgba(0,0,0,128); }"));
    auto* outer = new QVBoxLayout(m_scrim);
    m_scrimBox = new QWidget(m_scrim);
    m_scrimBox->setObjectName("exportBox");
    m_scrimBox->setAttribute(Qt::WA_StyledBackground);
    auto* box = new QVBoxLayout(m_scrimBox);
    box->setContentsMargins(24, 24, 24, 24);
    box->setSpacing(16);
    auto* indicator = new BusyIndicator(36, m_scrimBox);
    indicator->setColor(QColor(0xFF1976D2));
    box->addWidget(indicator, 0, Qt::AlignHCenter);
    m_exportingLabel = new QLabel(m_scrimBox);
    m_exportingLabel->setAlignment(Qt::AlignCenter);
    box->addWidget(m_exportingLabel);
    outer->addWidget(m_scrimBox, 0, Qt::AlignCenter);
    m_scrim->hide();
}

// Resizes the scrim, then passes every event on, so the body still handles its own resize.
bool NotificationListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_frame.body && event->type() == QEvent::Resize)
        m_scrim->setGeometry(m_frame.body->rect());
    return QWidget::eventFilter(watched, event);
}

int NotificationListPage::bodyIndex() const {
    return m_frame.body->currentIndex();
}

void NotificationListPage::rebuild() {
    // Reapplies every themed colour and font; it runs at construction and on each pagesRebuild.
    // The two icons are drawn at their labels' current device pixel ratio.
    m_frame.applyTheme(AlertListRules::titleText(int(_notifications.size())));
    const QColor text = ThemeColors::textColor();
    const QColor grey(0xFF9E9E9E);
    IconCache::setPixmap(m_emptyIcon,
                         glyphPixmap(Glyph::BellOff, 64, grey, m_emptyIcon->devicePixelRatioF()));
    textStyle(16, QFont::Bold, text).applyTo(m_emptyTitle);
    textStyle(12, QFont::Normal, ThemeColors::mutedTextColor()).applyTo(m_emptyText);
    m_stripIcon->setPixmap(glyphPixmap(Glyph::Info, 18, ThemeColors::infoIconColor(),
                                       m_stripIcon->devicePixelRatioF()));
    textStyle(13, QFont::Bold, text).applyTo(m_strip);
    m_scroll->verticalScrollBar()->setStyleSheet(StyleSheets::scrollBar());
    m_scrimBox->setStyleSheet(
        QStringLiteral("#exportBox { background-color: %1; border-radius: 12px; }")
            .arg(StyleSheets::rgba(isDarkMode ? QColor(0xFF1E2D3C) : QColor(Qt::white))));
    textStyle(14, QFont::Bold, isDarkMode ? QColor(Qt::white) : QColor(Qt::black))
        .applyTo(m_exportingLabel);
    // The cards take their colours when they are made.
    rebuildCards();
    update();
}

void NotificationListPage::rebuildCards() {
    // Deletes every card and builds one per alert in list order, giving each the alert before it
    // so it can work out its conflict level.
    for (NotificationCard* card : std::as_const(m_cards))
        delete card;
    m_cards.clear();
    for (qsizetype i = 0; i < _notifications.size(); ++i) {
        auto* card = new NotificationCard(_notifications.at(i),
                                          i > 0 ? &_notifications.at(i - 1) : nullptr, m_cardBox);
        // The alert is copied into the handlers, so a click acts on the alert the card showed and
        // does not depend on _notifications, which a reload replaces.
        const ScheduledNotification alert = _notifications.at(i);
        connect(card, &NotificationCard::deleteRequested, this,
                [this, alert] { _deleteNotification(alert); });
        connect(card, &NotificationCard::compassRequested, this,
                [this, alert] { _showCompassDialog(alert); });
        // Inserting at i puts the card after the cards before it and above the trailing stretch.
        m_cardLayout->insertWidget(int(i), card);
        m_cards << card;
    }
    applyState();
}

void NotificationListPage::applyState() {
    const int n = int(_notifications.size());
    m_frame.topBar->setTitle(AlertListRules::titleText(n));
    m_strip->setText(AlertListRules::activeCountText(n));
    m_exportingLabel->setText(AlertListRules::exportingText(n));
    // The body shows index 0 while loading, 1 for an empty list and 2 otherwise; for example,
    // three loaded alerts give 2.
    m_frame.body->setCurrentIndex(_isLoading ? 0 : (n == 0 ? 1 : 2));
    applyExportButton();
    // The scrim is resized every time, and raised while exporting so it stays above the pages.
    m_scrim->setGeometry(m_frame.body->rect());
    m_scrim->setVisible(_isExporting);
    if (_isExporting)
        m_scrim->raise();
}

void NotificationListPage::applyExportButton() {
    // Hidden when there are no alerts and disabled during an export, when its icon becomes a grey
    // hourglass.
    m_exportButton->setVisible(!_notifications.isEmpty());
    m_exportButton->setEnabled(!_isExporting);
    m_exportButton->setIcon(_isExporting ? glyphIcon(Glyph::Hourglass, 22, QColor(0xFF9E9E9E))
                                         : glyphIcon(Glyph::Share, 22, Qt::white));
}

void NotificationListPage::setExporting(bool exporting) {
    // An unchanged value returns early, so repeated calls do not reapply the page state.
    if (_isExporting == exporting)
        return;
    _isExporting = exporting;
    applyState();
}

void NotificationListPage::_loadNotifications() {
    // The body switches to its loading page before the read, and the read runs on the next
    // event-loop turn. On success the list is replaced, the cards rebuilt and the countdown timer
    // restarted. A thrown exception is logged and loading ends with the previous list and cards
    // untouched and the timer not restarted.
    _isLoading = true;
    applyState();
    QTimer::singleShot(0, this, [this] {
        try {
            QList<ScheduledNotification> list = _notificationService->getScheduledNotifications();
            _notifications = std::move(list);
            _isLoading = false;
            rebuildCards();
            _startCountdownTimer();
        } catch (const std::exception& e) {
            qCWarning(lcPasses) << "The scheduled alerts could not be loaded:" << e.what();
            _isLoading = false;
            applyState();
        }
    });
}

void NotificationListPage::_startCountdownTimer() {
    // Any previous timer is stopped and deleted later, so only one timer ticks after each
    // successful load.
    if (_countdownTimer) {
        _countdownTimer->stop();
        _countdownTimer->deleteLater();
    }
    _countdownTimer = new QTimer(this);
    _countdownTimer->setInterval(1000);
    connect(_countdownTimer, &QTimer::timeout, this, &NotificationListPage::refreshCountdowns);
    _countdownTimer->start();
}

void NotificationListPage::refreshCountdowns() {
    // Nothing else on a card changes with the clock.
    if (_notifications.isEmpty())
        return;
    // Each card recomputes its countdown from its own AOS time.
    for (NotificationCard* card : std::as_const(m_cards))
        card->updateCountdown();
}

void NotificationListPage::_deleteNotification(const ScheduledNotification& alert) {
    // The id and name are copied so the answer handler does not depend on the card's alert
    // outliving the dialog.
    const QString id = alert.id;
    const QString name = alert.satelliteName;
    _showConfirmDialog(AlertListRules::confirmMessage(name),
                       [this, id, name](std::optional<bool> yes) {
                           // Only an explicit Delete cancels; Cancel (false) and no answer
                           // (nullopt) leave the alert alone.
                           if (!yes || !*yes)
                               return;
                           // True also when the alert was already gone; false when the
                           // scheduler or the store failed, which is not shown as done.
                           const bool cancelled = _notificationService->cancelNotification(id);
                           // The list reloads whatever the outcome of cancelling, and the snack
                           // bar reports which outcome it was.
                           _loadNotifications();
                           _showSnackBar(cancelled ? AlertListRules::cancelledMessage(name)
                                                   : AlertListRules::notCancelledMessage(name));
                       });
}

void NotificationListPage::_showConfirmDialog(const QString& message,
                                              std::function<void(std::optional<bool>)> answer) {
    // m_confirm remembers the open dialog so the destructor can dismiss it.
    auto* dialog = new CancelNotificationDialog(window(), message);
    m_confirm = dialog;
    // The answer reaches the page only while it is there.
    connect(dialog, &QDialog::finished, this, [answer](int result) {
        // Maps the finished result to a three-way answer: kYes to true, kNo to false, and any
        // other result, such as Rejected, to nullopt.
        if (result == kYes)
            answer(true);
        else if (result == kNo)
            answer(false);
        else
            answer(std::nullopt);
    });
    // With a navigator, the navigator opens the dialog; otherwise the dialog is set to delete
    // itself on close and is opened window-modal with open.
    if (auto* nav = Navigator::instance()) {
        nav->openDialog(dialog);
    } else {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
}

void NotificationListPage::_showCompassDialog(const ScheduledNotification& alert) {
    // No samples; the location is the stored default grid, read now (empty when it is absent or
    // the store cannot be read).
    CompassDialog::showFor(this, CompassDialog::fromAlert(alert));
}

void NotificationListPage::_showSnackBar(const QString& text) {
    SnackBar::showMessage(this, text, SnackBarOptions::kDefaultDurationMs);
}

void NotificationListPage::onExportSelected(const QString& value) {
    // The value comes from the menu action's data; an unknown value does nothing.
    if (value == QLatin1String("image"))
        _exportNotificationsAsImage();
    else if (value == QLatin1String("csv"))
        _shareAsCsv();
    else if (value == QLatin1String("json"))
        _shareAsJson();
    else if (value == QLatin1String("email"))
        _shareViaEmail();
}

namespace {
ExportRunner::ShowMessage messagesOf(NotificationListPage* page) {
    // The runner calls it only while the page is there.
    return [page](const QString& text) { page->_showSnackBar(text); };
}
} // namespace

void NotificationListPage::_shareAsCsv() {
    // Each share takes its timestamp from Clock::now() at the moment the action starts.
    ExportRunner::start(this, AlertListExports::csvParameters(_notifications, Clock::now()),
                        messagesOf(this));
}

void NotificationListPage::_shareAsJson() {
    ExportRunner::start(this, AlertListExports::jsonParameters(_notifications, Clock::now()),
                        messagesOf(this));
}

void NotificationListPage::_shareViaEmail() {
    ExportRunner::start(this, AlertListExports::emailParameters(_notifications, Clock::now()),
                        messagesOf(this));
}

void NotificationListPage::_exportNotificationsAsImage() {
    // Ignored while an image export is running; an empty list shows a message instead of starting
    // an export.
    if (_isExporting)
        return;
    if (_notifications.isEmpty()) {
        _showSnackBar(AlertListExports::emptyMessage);
        return;
    }
    setExporting(true);
    // The scrim goes up before the runner starts. The written callback clears it through a
    // QPointer, so a callback that arrives after the page is gone does nothing.
    QPointer<NotificationListPage> self(this);
    auto written = [self] {
        if (self)
            self->setExporting(false);
    };
    ExportRunner::start(
        this, AlertListExports::imageParameters(_notifications, Clock::now(), this, written),
        messagesOf(this));
}

void NotificationListPage::_cleanupOldTempFiles() {
    // Removes leftover temporary export files that match the alert list's sweep pattern.
    StaleFileSweep::_cleanupOldTempFiles(AlertListExports::sweepPattern());
}
