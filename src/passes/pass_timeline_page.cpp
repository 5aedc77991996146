/*
 * Builds the page that charts a list of passes on a per-satellite timeline. The constructor first
 * groups the passes and makes one shared, const TimelinePainter. It then builds the top bar, an
 * info strip with counts and a quality legend, and either a zoomable chart or an empty notice. The
 * on-screen TimelineChart and the PNG export both paint through that one painter, so the export
 * shows the whole canvas whatever is in view. setExporting swaps the share button for a busy
 * indicator while an ExportRunner job runs, and rebuild re-applies the scheme whenever pages are
 * rebuilt.
 */
#include "passes/pass_timeline_page.h"

#include "app/shell/secondary_page_frame.h"
#include "app/theme/font_constants.h"
#include "app/theme/global_flags.h"
#include "app/theme/icon_cache.h"
#include "app/theme/theme_colors.h"
#include "passes/pass_exports.h"
#include "passes/pass_reading.h"
#include "passes/timeline_painter.h"
#include "platform/banded_png_capture.h"
#include "platform/busy_indicator.h"
#include "platform/navigator.h"
#include "platform/rebuild_notifier.h"
#include "platform/snack_bar.h"
#include "platform/zoom_pan_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The end colour of CardArea's light-scheme gradient, which starts from the toolkit's blue.
constexpr QRgb kGradientEnd = 0xFFC4F1ED;
// Filled under each exposed part of the chart before the painter draws, so the chart has an opaque
// ground.
constexpr QRgb kLightBlue50 = 0xFFE1F5FE;

// The full-year pattern is used in the share text, and the two-digit-year pattern in the page
// title.
const QString kPeriodPattern = QStringLiteral("dd-MM-yyyy HH:mm");
const QString kTitlePattern = QStringLiteral("dd/MM/yy HH:mm");

// The info strip and the chart area: the card colour, in the light scheme the diagonal gradient
// from the toolkit's blue.
class CardArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The dark scheme returns early with a flat card fill. The light scheme runs the gradient from
    // the top-left to the bottom-right corner of the same 12 px rounded shape.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        if (isDarkMode) {
            p.fillPath(shape, ThemeColors::cardBackgroundColor());
            return;
        }
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor::fromRgba(MaterialColors::blue));
        gradient.setColorAt(1, QColor::fromRgba(kGradientEnd));
        p.fillPath(shape, gradient);
    }
};

// The legend box.
class LegendBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(shape, ThemeColors::inputBackgroundColor());
    }
};

// The 10 x 10 square of a legend item.
class LegendSwatch : public QWidget {
public:
    // The square's size is fixed at 10 x 10, so the layout never stretches it.
    LegendSwatch(const QColor& fill, const QColor& border) : m_fill(fill), m_border(border) {
        setFixedSize(10, 10);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_border, 1));
        p.setBrush(m_fill);
        // Insetting by half a pixel centres the 1 px border on whole pixels inside the widget, so
        // it is not half clipped at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }

private:
    QColor m_fill;
    QColor m_border;
};

// The chart: a box of the canvas's size, painted only where it is exposed.
class TimelineChart : public QWidget {
public:
    explicit TimelineChart(std::shared_ptr<const TimelinePainter> painter, QWidget* parent)
        : QWidget(parent), m_painter(std::move(painter)) {
        // The widget is as large as the whole canvas, so ZoomPanView moves and scales a full-size
        // child. Only the exposed rectangle is repainted.
        setFixedSize(m_painter->canvasSize().toSize());
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        // Only the exposed rectangle is filled and handed to the painter. This is the same
        // band-wise paint call the export uses.
        p.fillRect(event->rect(), QColor::fromRgba(kLightBlue50));
        m_painter->paint(&p, QRectF(event->rect()));
    }

private:
    std::shared_ptr<const TimelinePainter> m_painter;
};

// The legend box is near-white in the light scheme, where white labels would vanish: there they
// take the dialogs' dark navy.
QColor legendTextColour() {
    return isDarkMode ? QColor(Qt::white) : QColor(0xFF0A235A);
}

// A size and weight variant of the global font style, used for every text on the page.
TextStyle textStyle(int pixelSize, QFont::Weight weight) {
    return FontConstants::rez_GlobalFontStyle().withSize(pixelSize).withWeight(weight);
}

// Draws at 22 x 22 logical pixels on a pixmap scaled by `dpr`; at dpr 2 the pixmap is 44 x 44
// device pixels. Two round-capped strokes join the three points, and a dot of radius 3 is drawn on
// each point.
QPixmap shareGlyph(const QColor& colour, qreal dpr) {
    constexpr int kSide = 22;
    QPixmap pm(QSize(kSide, kSide) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF a(16.5, 5), b(5.5, 11), c(16.5, 17);
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
    p.drawLine(b, c);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (const QPointF& dot : {a, b, c})
        p.drawEllipse(dot, 3, 3);
    return pm;
}

QIcon shareIcon() {
    // The icon is built once under this cache key, with 1x and 2x pixmaps so it stays sharp on
    // high-density screens.
    return IconCache::icon(QStringLiteral("timeline.share"), [] {
        QIcon icon;
        for (qreal dpr : {1.0, 2.0})
            icon.addPixmap(shareGlyph(Qt::white, dpr));
        return icon;
    });
}

} // namespace

// Order matters here. _organizePassesBySatellite must run before the info strip, whose Satellites
// count reads the groups, and before _buildTimelineChart, which needs m_painter. rebuild runs
// last, once every themed widget exists.
PassTimelinePage::PassTimelinePage(PassRecordList passes, QString location, QDateTime startTime,
                                   QDateTime endTime, QWidget* parent)
    : QWidget(parent), m_passes(std::move(passes)), m_location(std::move(location)),
      m_startTime(std::move(startTime)), m_endTime(std::move(endTime)) {
    setObjectName(QStringLiteral("PassTimelinePage"));
    _organizePassesBySatellite();
    // Removes exports left from earlier runs whose names match sweepPattern.
    _cleanupOldTempFiles();

    SecondaryPageFrame::Options options;
    options.usageBarWidth = 0;
    const SecondaryPageFrame frame = SecondaryPageFrame::build(this, options);
    m_topBar = frame.topBar;
    // The back button pops the page only when a Navigator instance exists. Otherwise it does
    // nothing.
    connect(m_topBar, &PageTopBar::backRequested, this, [] {
        if (auto* nav = Navigator::instance())
            nav->pop();
    });

    // A stack of two widgets: the share button and the busy indicator. setExporting shows one or
    // the other in the same 40 px trailing slot.
    m_action = new QStackedWidget;
    m_shareButton = new QToolButton(m_action);
    m_shareButton->setIcon(shareIcon());
    m_shareButton->setIconSize(QSize(22, 22));
    m_shareButton->setAutoRaise(true);
    m_shareButton->setToolTip(QStringLiteral("Share Timeline"));
    m_shareButton->setAccessibleName(QStringLiteral("Share Timeline"));
    m_shareButton->setCursor(Qt::PointingHandCursor);
    connect(m_shareButton, &QToolButton::clicked, this, &PassTimelinePage::_exportTimeline);
    m_progress = new BusyIndicator(20, m_action);
    m_progress->setAccessibleName(QStringLiteral("Sharing the timeline"));
    m_action->addWidget(m_shareButton);
    m_action->addWidget(m_progress);
    m_topBar->setTrailing(m_action, 40);

    auto* content = new QWidget(frame.body);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    auto* info = new CardArea(content);
    auto* infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(14, 10, 14, 10);
    infoRow->setSpacing(18);
    infoRow->addWidget(_buildInfoItem(QStringLiteral("Location"), m_location));
    // The pass count is the raw list size, and the satellite count is the number of groups. These
    // differ whenever a satellite has several passes.
    infoRow->addWidget(_buildInfoItem(QStringLiteral("Passes"), QString::number(m_passes.size())));
    infoRow->addWidget(
        _buildInfoItem(QStringLiteral("Satellites"), QString::number(_passesBySatellite.size())));
    infoRow->addStretch(1);
    auto* legend = new LegendBox(info);
    auto* legendRow = new QHBoxLayout(legend);
    legendRow->setContentsMargins(10, 6, 10, 6);
    legendRow->setSpacing(12);
    // The bars' own fills (from 50°, 30°, 15° and below); passes without an elevation have no
    // entry.
    legendRow->addWidget(_buildLegendItem(TimelineLayout::passQualityColor(50),
                                          PassQuality::excellent, QColor(0xFF1B5E20)));
    legendRow->addWidget(_buildLegendItem(TimelineLayout::passQualityColor(30), PassQuality::good,
                                          QColor(0xFF0D47A1)));
    legendRow->addWidget(_buildLegendItem(TimelineLayout::passQualityColor(15), PassQuality::fair,
                                          QColor(0xFFE65100)));
    legendRow->addWidget(_buildLegendItem(TimelineLayout::passQualityColor(0), PassQuality::poor,
                                          QColor(0xFFB71C1C)));
    infoRow->addWidget(legend);
    column->addWidget(info);

    auto* area = new CardArea(content);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(_buildTimelineChart(area));
    // A stretch of 1 gives the chart area all the height the info strip leaves over.
    column->addWidget(area, 1);

    // The content is added to the frame's body and made its current page.
    frame.body->addWidget(content);
    frame.body->setCurrentWidget(content);

    // rebuild also runs on every pagesRebuild, so the title, fonts and legend colours follow
    // scheme changes after construction.
    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this,
            &PassTimelinePage::rebuild);
    rebuild();
}

PassTimelinePage::~PassTimelinePage() = default;

// The painter gets the groups, the colour map, the page's time range and three accessors that read
// a pass's start, end and maximum elevation. It is shared and const, so the chart widget and a
// running export can hold it together.
void PassTimelinePage::_organizePassesBySatellite() {
    TimelineGroups groups = TimelineLayout::organizePassesBySatellite(m_passes);
    _satelliteColorMap = std::move(groups.satelliteColorMap);
    _passesBySatellite = std::move(groups.passesBySatellite);
    m_painter = std::make_shared<const TimelinePainter>(
        _passesBySatellite, _satelliteColorMap, m_startTime, m_endTime,
        &TimelineLayout::passStartTime, &TimelineLayout::passEndTime,
        &TimelineLayout::maxElevation);
}

QWidget* PassTimelinePage::_buildTimelineChart(QWidget* parent) {
    // With no groups, a centred notice replaces the chart and m_chartView is never created.
    // rebuild checks m_chartView before updating it.
    if (_passesBySatellite.isEmpty()) {
        m_emptyLabel = new QLabel(QStringLiteral("No passes to display"), parent);
        m_emptyLabel->setAlignment(Qt::AlignCenter);
        m_emptyLabel->setMargin(50);
        textStyle(16, QFont::Normal).withColor(Qt::white).applyTo(m_emptyLabel);
        return m_emptyLabel;
    }
    m_chartView = new ZoomPanView(parent);
    m_chartView->setAccessibleName(QStringLiteral("Pass timeline"));
    m_chartView->setAccessibleDescription(
        QStringLiteral("%1 satellites, %2 passes; drag to move, wheel or +/- to zoom")
            .arg(_passesBySatellite.size())
            .arg(m_passes.size()));
    // The canvas-sized chart becomes the child that the view pans and zooms.
    _timelineKey = new TimelineChart(m_painter, m_chartView);
    m_chartView->setChild(_timelineKey);
    return m_chartView;
}

// Each item puts a small caption over a bold value. The value label is stored under its caption in
// m_infoValues so infoValue can read it back; a repeated caption would replace the earlier entry.
QWidget* PassTimelinePage::_buildInfoItem(const QString& label, const QString& value) {
    auto* item = new QWidget;
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* caption = new QLabel(label, item);
    textStyle(8, QFont::Normal).applyTo(caption);
    auto* text = new QLabel(value, item);
    textStyle(10, QFont::Bold).applyTo(text);
    text->setAccessibleName(label + QStringLiteral(": ") + value);
    column->addWidget(caption);
    column->addWidget(text);
    m_infoValues.insert(label, text);
    return item;
}

// The label is remembered twice: the QLabel in m_legendTexts so rebuild can recolour it, and the
// text in m_legendLabels in insertion order for legendLabels.
QWidget* PassTimelinePage::_buildLegendItem(const QColor& fill, const QString& label,
                                            const QColor& border) {
    auto* item = new QWidget;
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new LegendSwatch(fill, border), 0, Qt::AlignVCenter);
    auto* text = new QLabel(label, item);
    textStyle(8, QFont::Normal).withColor(legendTextColour()).applyTo(text);
    row->addWidget(text, 0, Qt::AlignVCenter);
    m_legendTexts << text;
    m_legendLabels << label;
    return item;
}

// A caption that was never built gives a null pointer here, and so an empty string.
QString PassTimelinePage::infoValue(const QString& label) const {
    const QLabel* text = m_infoValues.value(label);
    return text ? text->text() : QString();
}

QStringList PassTimelinePage::legendLabels() const {
    return m_legendLabels;
}

QSizeF PassTimelinePage::canvasSize() const {
    return m_painter->canvasSize();
}

// Both ends use two-digit day, month and year and 24-hour time, joined by " - ".
QString PassTimelinePage::title(const QDateTime& startTime, const QDateTime& endTime) {
    return QStringLiteral("Timeline ") + startTime.toString(kTitlePattern) + QStringLiteral(" - ") +
           endTime.toString(kTitlePattern);
}

// Four lines: a heading, the location, the period with four-digit years, and the total pass count.
QString PassTimelinePage::shareText(const QString& location, const QDateTime& startTime,
                                    const QDateTime& endTime, int totalPasses) {
    return QStringLiteral("Satellite Pass Timeline\nLocation: ") + location +
           QStringLiteral("\nPeriod: ") + startTime.toString(kPeriodPattern) +
           QStringLiteral(" to ") + endTime.toString(kPeriodPattern) +
           QStringLiteral("\nTotal Passes: ") + QString::number(totalPasses);
}

// The prefix and suffix match sweepPattern, so later page openings remove these files.
QString PassTimelinePage::exportFileName(const QDateTime& now) {
    return QStringLiteral("Pass_Timeline_") + PassExports::timestamp(now) + QStringLiteral(".png");
}

// Maps an export error code to user text. "space" and "storage" give the same message, and the
// generic text is passed as the fallback.
QString PassTimelinePage::exportFailureMessage(const QString& error) {
    static const ExportRunner::FailureTable messages{
        {QStringLiteral("render_context"),
         QStringLiteral("Unable to generate timeline image. Please try again")},
        {QStringLiteral("image_conversion"),
         QStringLiteral("Failed to create image. Please try again")},
        {QStringLiteral("file_creation"),
         QStringLiteral("Unable to save image file. Please check storage permissions")},
        {QStringLiteral("permission"),
         QStringLiteral("Storage permission denied. Please enable storage access in Settings")},
        {QStringLiteral("space"),
         QStringLiteral("Not enough storage space. Please free up some space and try again")},
        {QStringLiteral("storage"),
         QStringLiteral("Not enough storage space. Please free up some space and try again")},
    };
    return ExportRunner::failureMessage(error, messages, QStringLiteral("Export failed. Please try again"));
}

StaleFileSweep::Pattern PassTimelinePage::sweepPattern() {
    return {{QStringLiteral("Pass_Timeline_")}, {QStringLiteral(".png")}};
}

void PassTimelinePage::_cleanupOldTempFiles() {
    StaleFileSweep::_cleanupOldTempFiles(sweepPattern());
}

void PassTimelinePage::_showSnackBar(const QString& text) {
    SnackBar::showMessage(this, text, kMessageDurationMs);
    emit messageShown(text);
}

// Returns early when the state is unchanged, so exportingChanged fires only on real changes.
// Clearing the description drops any percentage left from the last export.
void PassTimelinePage::setExporting(bool exporting) {
    if (_isExporting == exporting)
        return;
    _isExporting = exporting;
    m_action->setCurrentWidget(exporting ? static_cast<QWidget*>(m_progress) : m_shareButton);
    m_progress->setAccessibleDescription(QString());
    emit exportingChanged(exporting);
}

// The guard ignores clicks while an export is in progress. `page` is a QPointer, so callbacks that
// outlive the page see null instead of a dangling pointer. Copying `m_painter` keeps the painter
// alive for the capture even if the page is destroyed first.
void PassTimelinePage::_exportTimeline() {
    if (_isExporting)
        return;
    setExporting(true);

    ExportRunner::Parameters p;
    ExportRunner::File file;
    file.name = &PassTimelinePage::exportFileName;
    QPointer<PassTimelinePage> page(this);
    const std::shared_ptr<const TimelinePainter> painter = m_painter;
    // The whole canvas at its own size, whatever part of it is in view and whatever the zoom.
    file.writer = [painter, page](QIODevice* out, QObject* run, ExportRunner::Done done) {
        // The capture covers the whole canvas at kPixelRatio and is parented to `run`, so it goes
        // when the run does.
        auto* capture = new BandedPngCapture(
            painter->canvasSize().toSize(), kPixelRatio,
            [painter](QPainter& p, const QRectF& band) { painter->paint(&p, band); }, false, run);
        // Capping each band's byte size bounds memory however large the canvas is.
        capture->setBandBytes(kExportBandBytes);
        // The fraction is reported as a truncated percentage, so 0.427 reads "42 %". Nothing is
        // shown once the page is gone.
        QObject::connect(capture, &BandedPngCapture::progress, run, [page](double fraction) {
            if (page)
                page->m_progress->setAccessibleDescription(QString::number(int(fraction * 100)) +
                                                           QStringLiteral(" %"));
        });
        // The capture is released only after it reports finished, and its result is then passed on
        // to the runner through `done`.
        QObject::connect(capture, &BandedPngCapture::finished, run,
                         [capture, done](const QString& error) {
                             capture->deleteLater();
                             done(error);
                         });
        // A closed page's chart is not wanted: the capture stops at its next band and the
        // half-written file goes.
        if (page)
            QObject::connect(page, &QObject::destroyed, capture, &BandedPngCapture::cancel);
        capture->start(out);
    };
    // A single file is written. On failure it is deleted and failureMessage turns the error code
    // into text.
    p.files << file;
    p.verify = true;
    p.shareText = shareText(m_location, m_startTime, m_endTime, int(m_passes.size()));
    p.subject = QStringLiteral("Satellite Pass Timeline");
    p.anchor = true;
    p.successMessage = QStringLiteral("Timeline shared successfully");
    p.dismissedMessage = QStringLiteral("Export cancelled");
    // When sharing cannot be offered, the message gives the path where the file was saved.
    p.unavailableMessage = [](const QString& path) {
        return QStringLiteral("Sharing unavailable. File saved to: ") + path;
    };
    p.failureMessage = &PassTimelinePage::exportFailureMessage;
    p.deleteOnFailure = true;

    // Messages reach the snack bar only while the page still exists.
    ExportRunner* run = ExportRunner::start(this, std::move(p), [page](const QString& message) {
        if (page)
            page->_showSnackBar(message);
    });
    // With `this` as the context, the reset is dropped if the page is destroyed before the run
    // ends.
    connect(run, &ExportRunner::finished, this, [this] { setExporting(false); });
}

// A temporary frame pointing at the existing top bar and busy indicator re-applies the theme and
// title without rebuilding the widgets.
void PassTimelinePage::rebuild() {
    SecondaryPageFrame frame;
    frame.topBar = m_topBar;
    frame.loading = m_progress;
    frame.applyTheme(title(m_startTime, m_endTime));
    QFont titleFont = textStyle(13, QFont::Bold).font;
    m_topBar->titleLabel()->setFont(titleFont);
    m_progress->setColor(Qt::white);
    // The other texts are white in both schemes; the panels read their colours when they paint.
    for (QLabel* text : std::as_const(m_legendTexts)) {
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, legendTextColour());
        text->setPalette(palette);
    }
    // Repaints the page, whose CardArea and LegendBox read the scheme when they paint.
    update();
    // The chart view is null when the page shows the empty notice.
    if (m_chartView)
        m_chartView->update();
}
