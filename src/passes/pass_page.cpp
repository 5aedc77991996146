/*
 * Builds the pass-search page that the two pass pages share: a column of form fields, a search
 * button and a stack of four views (loading animation, message, results, empty text) whose order
 * matches the View enum. The constructor lays out the widgets only. attach() later binds them to
 * the subclass's PassSearch, copying its texts into the fields and sending every edit back to it.
 * Each stateChanged from the search goes through redraw(), which picks one view. The results
 * view's per-pass requests arrive as indices and are turned here into alerts, dialogs, calendar
 * files and exports. Alert keys are reloaded through queueAlertReload() on a rebuild, on showing
 * and when a navigator route pops.
 */
#include "passes/pass_page.h"

#include "app/alerts/notification_service.h"
#include "app/alerts/notification_settings_manager.h"
#include "app/export/export_runner.h"
#include "app/theme/font_constants.h"
#include "app/theme/style_sheets.h"
#include "app/theme/theme_colors.h"
#include "app/widgets/field_frame.h"
#include "passes/compass_dialog.h"
#include "passes/pass_calendar_file.h"
#include "passes/pass_card.h"
#include "passes/pass_details_dialog.h"
#include "passes/pass_form_fields.h"
#include "passes/pass_search.h"
#include "passes/pass_summary.h"
#include "passes/passes_logging.h"

#include "platform/rebuild_notifier.h"
#include "platform/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Height the loading animation is scaled to; the width follows the frame's aspect ratio.
constexpr int kGifHeight = 150;

// Snack-bar texts for the alert toggle: no notifications allowed, a schedule refused, and an
// unreadable start time or a failed cancel.
const QString kEnableFirst = QStringLiteral("Please enable notifications in Settings first");
const QString kTooSoon = QStringLiteral("Failed to schedule notification (pass may be too soon)");
const QString kTryAgain = QStringLiteral("Failed to schedule notification. Please try again");

} // namespace

PassPage::PassPage(PassResultsView::Variant variant, QWidget* parent)
    : QWidget(parent), _n2yoService(new N2YOService(this)), m_variant(variant) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    m_firstRow = new QHBoxLayout;
    m_firstRow->setSpacing(12);
    column->addLayout(m_firstRow);
    // Only the ManySats form hints that the grid field also takes latitude and longitude.
    const bool many = variant == PassResultsView::Variant::ManySats;
    m_grid = addField(m_firstRow, QStringLiteral("Grid Location"),
                      many ? QStringLiteral("e.g. LL93eo33 or 40.7128,-74.0060")
                           : QStringLiteral("e.g. LL93eo33"),
                      &m_gridFrame);

    auto* second = new QHBoxLayout;
    second->setSpacing(12);
    m_date = addField(second, QStringLiteral("Start Date"), QStringLiteral("DD-MM-YYYY"));
    m_time = addField(second, QStringLiteral("Start Time"), QStringLiteral("HH:MM"));
    column->addLayout(second);

    // The duration is built by hand rather than through addField because it is a DurationField,
    // not a plain QLineEdit; it gets no accessible name or placeholder here.
    auto* third = new QHBoxLayout;
    {
        auto* box = new QVBoxLayout;
        box->setSpacing(3);
        auto* caption = new QLabel(QStringLiteral("Duration (hours)"), this);
        m_captions << caption;
        m_duration = new DurationField;
        auto* frame = new FieldFrame(m_duration, this);
        m_frames << frame;
        caption->setBuddy(m_duration);
        box->addWidget(caption);
        box->addWidget(frame);
        third->addLayout(box, 1);
    }
    column->addLayout(third);

    // The button's text is set in redraw() and its look in rebuild(), so it stays blank until one
    // of them runs.
    m_searchButton = new QPushButton(this);
    m_searchButton->setObjectName("searchButton");
    m_searchButton->setMinimumHeight(40);
    m_searchButton->setCursor(Qt::PointingHandCursor);
    m_searchButton->setIconSize(QSize(18, 18));
    connect(m_searchButton, &QPushButton::clicked, this, &PassPage::pressSearch);
    column->addWidget(m_searchButton);

    // Pages are added in View order (Loading 0, Message 1, Results 2, Empty 3); currentView() and
    // redraw() rely on the index matching the enum.
    m_stack = new QStackedWidget(this);
    // Loading: the moving satellite over its text.
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    m_gif = new QLabel(loading);
    m_gif->setAlignment(Qt::AlignCenter);
    m_gif->setAccessibleName(QStringLiteral("Loading"));
    m_movie = new QMovie(QStringLiteral(":/assets/movingsat.gif"), QByteArray(), this);
    // Scales by the first frame, e.g. a 300×200 frame becomes 225×150; a movie that fails to load
    // or has a zero-height frame stays at its own size.
    if (m_movie->isValid() && m_movie->jumpToFrame(0)) {
        const QSize frame = m_movie->currentImage().size();
        if (frame.height() > 0)
            m_movie->setScaledSize(QSize(frame.width() * kGifHeight / frame.height(), kGifHeight));
    }
    m_gif->setMovie(m_movie);
    m_gif->setFixedHeight(kGifHeight);
    loadingColumn->addWidget(m_gif);
    m_loadingText = new QLabel(loading);
    m_loadingText->setAlignment(Qt::AlignCenter);
    m_loadingText->setWordWrap(true);
    loadingColumn->addWidget(m_loadingText);
    loadingColumn->addStretch(2);
    m_stack->addWidget(loading);

    m_message = new QLabel;
    m_message->setObjectName("passMessage");
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_stack->addWidget(m_message);
    // A placeholder holding the Results index until attach() swaps the real view in, so Empty
    // keeps index 3 from the start.
    m_stack->addWidget(new QWidget); // the results, once attached
    m_empty = new QLabel(emptyText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setAccessibleName(emptyText);
    m_stack->addWidget(m_empty);
    // The page opens on the empty text, and stays there until a search is attached and redraw()
    // runs.
    m_stack->setCurrentIndex(int(View::Empty));
    column->addWidget(m_stack, 1);

    // A forced rebuild anywhere re-themes this page and queues an alert-key reload.
    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this, &PassPage::rebuild);
    // The navigator may not exist yet; showEvent() looks for it again.
    watchNavigator();
}

PassPage::~PassPage() {
    // Unregisters so the navigator holds no observer pointer to a destroyed page; m_navigator is a
    // QPointer, so a navigator that is already gone is skipped.
    if (m_navigator)
        m_navigator->removeObserver(this);
    // Requests in flight end without their callbacks; the search and its timer go with the page.
    _n2yoService->close();
}

// Adds a caption-over-field column with stretch 1 to the row and records the caption and frame so
// rebuild() can theme them; frameOut, when given, receives the frame.
QLineEdit* PassPage::addField(QBoxLayout* row, const QString& label, const QString& hint,
                              FieldFrame** frameOut) {
    auto* box = new QVBoxLayout;
    box->setSpacing(3);
    auto* caption = new QLabel(label, this);
    m_captions << caption;
    auto* field = new QLineEdit;
    field->setAccessibleName(label);
    field->setPlaceholderText(hint);
    auto* frame = new FieldFrame(field, this);
    m_frames << frame;
    caption->setBuddy(field);
    box->addWidget(caption);
    box->addWidget(frame);
    row->addLayout(box, 1);
    if (frameOut)
        *frameOut = frame;
    return field;
}

// Precondition: called once, after the subclass has made its search. Until then m_search and
// m_results are null, and pressSearch(), redraw() and queueAlertReload() do nothing.
void PassPage::attach(PassSearch* search, PassResultsView::Source source) {
    m_search = search;
    source.search = search;
    m_results = new PassResultsView(m_variant, std::move(source));
    // The new view is inserted at index 2 and the placeholder is then removed and deleted, so the
    // indices of Message and Empty do not shift.
    QWidget* old = m_stack->widget(int(View::Results));
    m_stack->insertWidget(int(View::Results), m_results);
    m_stack->removeWidget(old);
    delete old;

    // Grid, date and time flow from the search into the fields, while the duration goes the other
    // way: the search is given the field's current text once, since nothing here writes the
    // duration back into the field.
    m_grid->setText(search->gridText());
    m_date->setText(search->dateText());
    m_time->setText(search->timeText());
    connect(m_grid, &QLineEdit::textChanged, search, &PassSearch::setGridText);
    connect(m_date, &QLineEdit::textChanged, search, &PassSearch::setDateText);
    connect(m_time, &QLineEdit::textChanged, search, &PassSearch::setTimeText);
    connect(m_duration, &QLineEdit::textChanged, search, &PassSearch::setDurationText);
    search->setDurationText(m_duration->text());

    connect(search, &PassSearch::stateChanged, this, &PassPage::redraw);
    connect(search, &PassSearch::formTextsChanged, this, &PassPage::onFormTextsChanged);
    connect(search, &PassSearch::countdownTick, m_results, &PassResultsView::refreshCountdowns);

    // Each index comes from the results view and is checked against the current pass list before
    // use, because the list may have changed since the card was drawn.
    connect(m_results, &PassResultsView::notificationToggleRequested, this, [this](int i) {
        if (i >= 0 && i < m_search->passes().size())
            _toggleNotification(m_search->passes()[i]);
    });
    connect(m_results, &PassResultsView::detailsRequested, this, [this](int i) {
        if (i >= 0 && i < m_search->passes().size())
            _showPassInfoDialog(m_search->passes()[i], i);
    });
    connect(m_results, &PassResultsView::calendarRequested, this, [this](int i) {
        if (i >= 0 && i < m_search->passes().size())
            _addToCalendar(m_search->passes()[i]);
    });
    // compassRequested is both forwarded as this page's signal and handled here by opening the
    // compass dialog; both connections fire on one request.
    connect(m_results, &PassResultsView::compassRequested, this, &PassPage::compassRequested);
    connect(m_results, &PassResultsView::compassRequested, this, [this](int i) {
        if (i >= 0 && i < m_search->passes().size())
            _showCompassDialog(m_search->passes()[i]);
    });
    connect(m_results, &PassResultsView::exportCsvRequested, this,
            &PassPage::_exportPassPredictions);
    connect(m_results, &PassResultsView::screenshotRequested, this, &PassPage::_shareAsImage);
    connect(m_results, &PassResultsView::timelineRequested, this, &PassPage::onTimelineRequested);
    // Applies the theme and draws the first state now that the search exists.
    rebuild();
}

// Only the grid is copied back from the search. Comparing first leaves the field and its cursor
// untouched when the search already holds the text the user typed.
void PassPage::onFormTextsChanged() {
    if (m_grid->text() != m_search->gridText())
        m_grid->setText(m_search->gridText());
}

PassPage::View PassPage::currentView() const {
    return View(m_stack->currentIndex());
}
QString PassPage::messageText() const {
    return m_message->text();
}
QString PassPage::loadingLabelText() const {
    return m_loadingText->text();
}

void PassPage::pressSearch() {
    // Ignored before attach() and while a search is running, so a second press cannot start an
    // overlapping search.
    if (!m_search || m_search->isLoading())
        return;
    // The keyboard leaves the form, as a search hides the on-screen keyboard.
    if (QWidget* focused = focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    runSearch();
}

// Chooses the view in order of priority: loading first, then an error message, then results, and
// the empty text when there are neither passes nor an error.
void PassPage::redraw() {
    if (!m_search)
        return;
    const bool loading = m_search->isLoading();
    // The button text is the subclass's base text plus the search's minimum-angle suffix; the
    // accessible name drops any surrounding spaces.
    m_searchButton->setText(searchButtonBaseText() + m_search->minAngleSuffix());
    m_searchButton->setAccessibleName(m_searchButton->text().trimmed());
    m_searchButton->setEnabled(!loading);
    View view = View::Empty;
    if (loading) {
        view = View::Loading;
        m_loadingText->setText(loadingText());
    } else if (!m_search->errorMessage().isEmpty()) {
        view = View::Message;
        m_message->setText(m_search->errorMessage());
        m_message->setAccessibleName(m_message->text());
    } else if (!m_search->passes().isEmpty()) {
        view = View::Results;
    }
    // Results are refreshed whenever passes exist, even behind the loading or message view, so the
    // older list is current when it shows again.
    if (view == View::Results || !m_search->passes().isEmpty())
        m_results->refresh();
    m_stack->setCurrentIndex(int(view));
    // The animation runs only while it is shown.
    if (view == View::Loading && m_movie->state() != QMovie::Running)
        m_movie->start();
    else if (view != View::Loading && m_movie->state() == QMovie::Running)
        m_movie->stop();
}

// Re-themes every part of the page, then redraws so the button text and the view are current, then
// queues a reload of the alert keys.
void PassPage::rebuild() {
    const QColor text = ThemeColors::textColor();
    for (QLabel* caption : std::as_const(m_captions))
        FontConstants::rez_GlobalFontStyle()
            .withSize(12)
            .withWeight(QFont::Normal)
            .withColor(ThemeColors::mutedTextColor())
            .applyTo(caption);
    for (FieldFrame* frame : std::as_const(m_frames))
        frame->applyTheme();
    m_searchButton->setStyleSheet(
        StyleSheets::button(ThemeColors::accentColor(), StyleSheets::roundButtonSignColor()));
    m_searchButton->setIcon(
        PassGlyphs::icon(PassGlyphs::Glyph::Search, StyleSheets::roundButtonSignColor(), 18));
    FontConstants::rez_GlobalFontStyle().withSize(15).withColor(text).applyTo(m_loadingText);
    FontConstants::rez_GlobalFontStyle()
        .withSize(14)
        .withWeight(QFont::Normal)
        .withColor(QColor(0xFFF44336))
        .applyTo(m_message);
    FontConstants::rez_GlobalFontStyle()
        .withSize(14)
        .withWeight(QFont::Normal)
        .withColor(ThemeColors::mutedTextColor())
        .applyTo(m_empty);
    if (m_results)
        m_results->applyTheme();
    applyPageTheme();
    redraw();
    // A forced rebuild is one of the occasions on which alerts set elsewhere show.
    queueAlertReload();
}

// Keeps at most one registration: the same navigator is not added twice, and a different one
// replaces the old registration.
void PassPage::watchNavigator() {
    Navigator* navigator = Navigator::instance();
    if (navigator == m_navigator)
        return;
    if (m_navigator)
        m_navigator->removeObserver(this);
    m_navigator = navigator;
    if (navigator)
        navigator->addObserver(this);
}

void PassPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window's navigator may come after the page: look again whenever the page shows.
    watchNavigator();
    queueAlertReload();
}

void PassPage::didPush(QWidget*, QWidget*) {}

void PassPage::didPop(QWidget*, QWidget*) {
    queueAlertReload();
}

// Coalesces requests: several calls within one pass of the event loop, such as a show and a
// rebuild together, lead to a single _loadScheduledNotifications(). The context object drops the
// timer if the page is destroyed first.
void PassPage::queueAlertReload() {
    if (m_reloadQueued || !m_search)
        return;
    m_reloadQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_reloadQueued = false;
        m_search->_loadScheduledNotifications();
    });
}

void PassPage::_showSnackBar(const QString& text) {
    SnackBar::showMessage(this, text, kSnackBarMs);
}

// Toggles an alert by a key built from the pass name and its AOS time. If the key is already
// scheduled, the matching notification is cancelled. Otherwise one is scheduled with the user's
// minutes-before, sound and vibration settings. A record without an AOS value is ignored silently.
void PassPage::_toggleNotification(const PassRecord& record) {
    NotificationSettingsManager& settings = NotificationSettingsManager::_instance();
    if (!settings.isNotificationEnabled()) {
        _showSnackBar(kEnableFirst);
        return;
    }
    const PassRecord* aosValue = PassReading::_getPassValue(record, PassReading::aosKeys);
    if (!aosValue)
        return;
    const std::optional<QDateTime> aos = PassReading::parseTimeValue(aosValue);
    if (!aos) {
        _showSnackBar(kTryAgain);
        return;
    }
    const QString name = passName(record);
    const QString key = PassSummary::_passAlertKey(name, *aos);
    NotificationService& service = NotificationService::_instance();
    // If no scheduled notification carries the key, nothing is cancelled but the key is still
    // removed and the cancel message shown.
    if (m_search->scheduledPassKeys().contains(key)) {
        for (const ScheduledNotification& alert : service.getScheduledNotifications()) {
            if (PassSummary::_passAlertKey(alert) != key)
                continue;
            if (!service.cancelNotification(alert.id)) {
                // A failed cancel must not read as done: the key and the orange bell stay.
                qCWarning(lcPasses) << "cancelling a pass alert failed";
                _showSnackBar(kTryAgain);
                return;
            }
            break;
        }
        m_search->removeScheduledPassKey(key);
        _showSnackBar(QStringLiteral("Notification cancelled for ") + name);
        return;
    }
    const int minutes = settings.getMinutesBefore();
    const bool sound = settings.isSoundEnabled();
    const bool vibration = settings.isVibrationEnabled();
    // Missing azimuths and elevation are sent as 0.0, because the scheduler takes plain numbers.
    const PassReading::AzimuthPair az = PassReading::_getAosLosAzimuth(record);
    // The schedule result arrives through a callback; the QPointer lets it do nothing if the page
    // has been destroyed by then. The key is only added once scheduling succeeds.
    QPointer<PassPage> self(this);
    service.schedulePassNotification(
        aos->toLocalTime(), PassReading::_getPassDuration(record), sound, vibration, minutes,
        az.aos.value_or(0.0), az.los.value_or(0.0),
        PassReading::_getMaxElevation(record).value_or(0.0), name, this,
        [self, key, name, minutes](bool scheduled) {
            if (!self)
                return;
            if (!scheduled) {
                self->_showSnackBar(kTooSoon);
                return;
            }
            self->m_search->addScheduledPassKey(key);
            self->_showSnackBar(
                QStringLiteral("Notification set for %1 (%2 min before)").arg(name).arg(minutes));
        });
}

void PassPage::_showPassInfoDialog(const PassRecord& record, int index) {
    auto* dialog = new PassDetailsDialog(record, index, passName(record),
                                         m_variant == PassResultsView::Variant::OneSat
                                             ? PassDetailsDialog::Variant::OneSat
                                             : PassDetailsDialog::Variant::ManySats,
                                         this);
    // With a navigator, the dialog is handed to it; otherwise it opens window-modal and deletes
    // itself on close.
    if (Navigator* navigator = Navigator::instance()) {
        navigator->openDialog(dialog);
    } else {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
    }
}

void PassPage::_showCompassDialog(const PassRecord& record) {
    // The page variant decides the naming rule, and searchedSatellite() names records that carry
    // no name of their own.
    const PassReading::NameRule rule = m_variant == PassResultsView::Variant::OneSat
                                           ? PassReading::NameRule::OneSat
                                           : PassReading::NameRule::ManySats;
    CompassDialog::showFor(
        this, CompassDialog::fromPass(record, rule, m_grid->text(), searchedSatellite()));
}

void PassPage::_addToCalendar(const PassRecord& record) {
    // The calendar helper returns the message to show, whether the file was written or not.
    _showSnackBar(PassCalendarFile::_downloadIcsFile(record, passName(record), m_grid->text()));
}

// The export may finish after the page is gone, so the message callback checks the QPointer first.
void PassPage::_exportPassPredictions() {
    QPointer<PassPage> self(this);
    PassExports::_exportPassPredictions(this, exportContext(), [self](const QString& message) {
        if (self)
            self->_showSnackBar(message);
    });
}

void PassPage::_shareAsImage() {
    QPointer<PassPage> self(this);
    QPointer<PassResultsView> results(m_results);
    // Whether there are passes is read before the export starts. Progress goes to the results view
    // through its own QPointer.
    const bool any = !m_search->passes().isEmpty();
    ExportRunner* runner = PassExports::_shareAsImage(
        this, exportContext(),
        [self](const QString& message) {
            if (self)
                self->_showSnackBar(message);
        },
        [results](double fraction) {
            if (results)
                results->imageExportProgress(fraction);
        });
    // The results view shows the export's start and end only when a runner was returned and there
    // were passes to draw.
    if (!runner || !any)
        return;
    m_results->imageExportStarted();
    connect(runner, &ExportRunner::finished, m_results, &PassResultsView::imageExportFinished);
}
