/*
 * The QSO list page: a top bar with a menu, two filter fields and a stacked body that shows a
 * spinner, an empty message or the card list. Loading runs _loadQsos, then readLog one event-loop
 * turn later, then showRows and updateView. Filtering builds positions from lower-case copies kept
 * in step with m_allQsos and hands them to the model. Edits, deletions and imports each end with a
 * reload, and a deletion acts on the position and record taken when it was asked for. The menu is
 * rebuilt every time it opens, and an image export locks it until its capture callback runs.
 */
#include "qso/qso_list_page.h"

#include "app/export/export_runner.h"
#include "app/export/stale_file_sweep.h"
#include "app/theme/font_constants.h"
#include "app/theme/icon_cache.h"
#include "app/theme/style_sheets.h"
#include "app/theme/theme_colors.h"
#include "app/widgets/field_frame.h"
#include "platform/busy_indicator.h"
#include "platform/file_picker.h"
#include "platform/navigator.h"
#include "platform/rebuild_notifier.h"
#include "platform/snack_bar.h"
#include "qso/new_qso_page.h"
#include "qso/qso_exports.h"
#include "qso/qso_json_import.h"
#include "qso/qso_list_delegate.h"
#include "qso/qso_list_delete_dialog.h"
#include "qso/qso_list_model.h"
#include "qso/qso_log_moved_dialog.h"
#include "qso/qso_logging.h"
#include "qso/qso_storage_manager.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A function-local static shared by every page; setEditPageFactory fills it, and while it is empty
// the edit form is a HomePage2.
MyQsoListPage::EditPageFactory& editPageFactory() {
    static MyQsoListPage::EditPageFactory factory;
    return factory;
}

// This page's own icon set, drawn below as paths.
enum class Glyph { More, Hourglass, Clear, Inbox, Import, Image, Csv, Json, Email };

void drawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& ink) {
    const QPointF c = box.center();
    const qreal r = box.width() / 2;
    // Every shape is placed from the centre c and the half-width r, so one drawing fits any size;
    // the pen is at least 1.5 pixels wide. Example: r = 10 gives 1.4, raised to 1.5, and r = 30
    // gives 4.2.
    QPen pen(ink, std::max<qreal>(1.5, r * 0.14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::More:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // Three filled dots stacked at -0.55r, 0 and +0.55r from the centre.
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(c.x(), c.y() + i * r * 0.55), r * 0.17, r * 0.17);
        break;
    case Glyph::Hourglass: {
        const qreal w = r * 0.6, h = r * 0.8;
        p.drawLine(QPointF(c.x() - w, c.y() - h), QPointF(c.x() + w, c.y() - h));
        p.drawLine(QPointF(c.x() - w, c.y() + h), QPointF(c.x() + w, c.y() + h));
        QPolygonF glass;
        glass << QPointF(c.x() - w * 0.8, c.y() - h) << QPointF(c.x() + w * 0.8, c.y() - h)
              << QPointF(c.x() - w * 0.8, c.y() + h) << QPointF(c.x() + w * 0.8, c.y() + h);
        p.drawPolyline(glass);
        break;
    }
    case Glyph::Clear: {
        // A funnel with a cross: the filters emptied.
        QPolygonF funnel;
        funnel << QPointF(c.x() - r * 0.8, c.y() - r * 0.7)
               << QPointF(c.x() + r * 0.4, c.y() - r * 0.7)
               << QPointF(c.x() - r * 0.05, c.y() - r * 0.05)
               << QPointF(c.x() - r * 0.05, c.y() + r * 0.7)
               << QPointF(c.x() - r * 0.35, c.y() + r * 0.5)
               << QPointF(c.x() - r * 0.35, c.y() - r * 0.05);
        // drawPolyline leaves a shape open, so the first point is repeated to close the funnel.
        funnel << funnel.first();
        p.drawPolyline(funnel);
        p.drawLine(QPointF(c.x() + r * 0.3, c.y() + r * 0.1),
                   QPointF(c.x() + r * 0.8, c.y() + r * 0.6));
        p.drawLine(QPointF(c.x() + r * 0.8, c.y() + r * 0.1),
                   QPointF(c.x() + r * 0.3, c.y() + r * 0.6));
        break;
    }
    case Glyph::Inbox: {
        const QRectF tray(c.x() - r * 0.85, c.y() - r * 0.7, r * 1.7, r * 1.4);
        p.drawRoundedRect(tray, r * 0.12, r * 0.12);
        QPolygonF slot;
        // The tray's rim dips between ±0.35r to mark the slot.
        slot << QPointF(tray.left(), c.y() + r * 0.15)
             << QPointF(c.x() - r * 0.35, c.y() + r * 0.15)
             << QPointF(c.x() - r * 0.2, c.y() + r * 0.38)
             << QPointF(c.x() + r * 0.2, c.y() + r * 0.38)
             << QPointF(c.x() + r * 0.35, c.y() + r * 0.15)
             << QPointF(tray.right(), c.y() + r * 0.15);
        p.drawPolyline(slot);
        break;
    }
    case Glyph::Import:
        p.drawLine(QPointF(c.x(), c.y() + r * 0.35), QPointF(c.x(), c.y() - r * 0.75));
        p.drawLine(QPointF(c.x() - r * 0.4, c.y() - r * 0.35), QPointF(c.x(), c.y() - r * 0.75));
        p.drawLine(QPointF(c.x() + r * 0.4, c.y() - r * 0.35), QPointF(c.x(), c.y() - r * 0.75));
        p.drawLine(QPointF(c.x() - r * 0.75, c.y() + r * 0.75),
                   QPointF(c.x() + r * 0.75, c.y() + r * 0.75));
        break;
    case Glyph::Image: {
        const QRectF frame(c.x() - r * 0.8, c.y() - r * 0.65, r * 1.6, r * 1.3);
        p.drawRoundedRect(frame, 2, 2);
        QPolygonF hill;
        hill << QPointF(frame.left() + r * 0.15, frame.bottom() - r * 0.15)
             << QPointF(c.x() - r * 0.2, c.y()) << QPointF(c.x() + r * 0.15, c.y() + r * 0.3)
             << QPointF(c.x() + r * 0.35, c.y() + r * 0.1)
             << QPointF(frame.right() - r * 0.15, frame.bottom() - r * 0.15);
        p.drawPolyline(hill);
        p.drawEllipse(QPointF(c.x() + r * 0.35, c.y() - r * 0.3), r * 0.1, r * 0.1);
        break;
    }
    case Glyph::Csv: {
        const QRectF grid(c.x() - r * 0.8, c.y() - r * 0.7, r * 1.6, r * 1.4);
        p.drawRect(grid);
        p.drawLine(QPointF(grid.left(), c.y() - r * 0.23), QPointF(grid.right(), c.y() - r * 0.23));
        p.drawLine(QPointF(grid.left(), c.y() + r * 0.23), QPointF(grid.right(), c.y() + r * 0.23));
        p.drawLine(QPointF(c.x() - r * 0.25, grid.top()), QPointF(c.x() - r * 0.25, grid.bottom()));
        break;
    }
    case Glyph::Json: {
        // "{ }"
        for (int side : {-1, 1}) {
            QPainterPath brace;
            const qreal x = c.x() + side * r * 0.35;
            brace.moveTo(x, c.y() - r * 0.75);
            brace.quadTo(x + side * r * 0.25, c.y() - r * 0.75, x + side * r * 0.25,
                         c.y() - r * 0.35);
            brace.quadTo(x + side * r * 0.25, c.y(), x + side * r * 0.5, c.y());
            brace.quadTo(x + side * r * 0.25, c.y(), x + side * r * 0.25, c.y() + r * 0.35);
            brace.quadTo(x + side * r * 0.25, c.y() + r * 0.75, x, c.y() + r * 0.75);
            p.drawPath(brace);
        }
        break;
    }
    case Glyph::Email: {
        const QRectF envelope(c.x() - r * 0.85, c.y() - r * 0.6, r * 1.7, r * 1.2);
        p.drawRoundedRect(envelope, 2, 2);
        QPolygonF flap;
        flap << envelope.topLeft() + QPointF(r * 0.1, r * 0.1) << QPointF(c.x(), c.y() + r * 0.1)
             << envelope.topRight() + QPointF(-r * 0.1, r * 0.1);
        p.drawPolyline(flap);
        break;
    }
    }
}

QIcon glyphIcon(Glyph glyph, const QColor& ink, int size = 24) {
    // The key holds the glyph, the colour as eight hex ARGB digits and the size, so each
    // combination is drawn once. Example: More in white at 24 gives "qso-list-0-ffffffff-24".
    const QString key = QStringLiteral("qso-list-%1-%2-%3")
                            .arg(int(glyph))
                            .arg(ink.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(size);
    return IconCache::icon(key, [glyph, ink, size] {
        QIcon icon;
        // One pixmap at ratio 1 and one at 2 in the same icon, so the icon can use the sharper one
        // on a high-density screen.
        for (qreal dpr : {1.0, 2.0}) {
            QPixmap pixmap(QSize(size, size) * dpr);
            pixmap.setDevicePixelRatio(dpr);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            // A 2-pixel inset keeps the round caps inside the pixmap.
            drawGlyph(p, glyph, QRectF(2, 2, size - 4, size - 4), ink);
            p.end();
            icon.addPixmap(pixmap);
        }
        return icon;
    });
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text, so the caption is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

void MyQsoListPage::setEditPageFactory(EditPageFactory factory) {
    // It applies to every page that opens an edit form afterwards, since the factory is shared.
    editPageFactory() = std::move(factory);
}

MyQsoListPage::MyQsoListPage(QWidget* parent)
    : QWidget(parent), m_storage(QsoStorageManager::_instance()) {
    setObjectName("MyQsoListPage");
    m_frame = SecondaryPageFrame::build(this, SecondaryPageFrame::Options{0});
    connect(m_frame.topBar, &PageTopBar::backRequested, this, [] {
        if (Navigator* navigator = Navigator::instance())
            navigator->pop();
    });

    m_menuButton = new QToolButton(m_frame.topBar);
    m_menuButton->setObjectName("qsoListMenuButton");
    m_menuButton->setAccessibleName(QStringLiteral("Menu"));
    m_menuButton->setToolTip(QStringLiteral("Menu"));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setIconSize(QSize(24, 24));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(m_menuButton);
    m_menuButton->setMenu(m_menu);
    // The menu is filled only as it opens, so its entries follow the rows shown at that moment.
    connect(m_menu, &QMenu::aboutToShow, this, &MyQsoListPage::populateMenu);
    m_frame.topBar->setTrailing(m_menuButton, 48);

    auto* content = new QWidget(m_frame.body);
    m_frame.body->addWidget(content);
    m_frame.body->setCurrentWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_progress = new QProgressBar(content);
    // A range of 0 to 1000 lets the export's fraction show in tenths of a percent.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_progress->setAccessibleName(QStringLiteral("Writing the image"));
    // Hidden until the first progress callback shows it.
    m_progress->hide();
    column->addWidget(m_progress);

    // The filter row.
    auto* filters = new QWidget(content);
    auto* row = new QHBoxLayout(filters);
    row->setContentsMargins(12, 10, 12, 6);
    row->setSpacing(10);
    // Builds one captioned field, hands its caption, edit and frame back through the pointers, and
    // gives it an equal share of the row's width.
    auto field = [&](const QString& label, QLineEdit** edit, FieldFrame** frame, QLabel** caption) {
        auto* box = new QWidget(filters);
        auto* stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        *caption = fieldLabel(label, box);
        *edit = new QLineEdit(box);
        (*edit)->setAccessibleName(label);
        (*caption)->setBuddy(*edit);
        *frame = new FieldFrame(*edit, box);
        stack->addWidget(*caption);
        stack->addWidget(*frame);
        row->addWidget(box, 1);
    };
    field(QStringLiteral("Filter by Callsign"), &m_callsignFilterController, &m_callsignFrame,
          &m_callsignLabel);
    field(QStringLiteral("Filter by Satellite"), &m_satelliteFilterController, &m_satelliteFrame,
          &m_satelliteLabel);
    m_callsignFilterController->setObjectName("callsignFilter");
    m_satelliteFilterController->setObjectName("satelliteFilter");
    m_clearButton = new QToolButton(filters);
    m_clearButton->setObjectName("clearFiltersButton");
    m_clearButton->setToolTip(QStringLiteral("Clear filters"));
    m_clearButton->setAccessibleName(QStringLiteral("Clear filters"));
    m_clearButton->setAutoRaise(true);
    m_clearButton->setIconSize(QSize(24, 24));
    row->addWidget(m_clearButton, 0, Qt::AlignBottom);
    column->addWidget(filters);
    // Each keystroke in either field filters the whole loaded log again.
    connect(m_callsignFilterController, &QLineEdit::textChanged, this,
            &MyQsoListPage::_applyFilters);
    connect(m_satelliteFilterController, &QLineEdit::textChanged, this,
            &MyQsoListPage::_applyFilters);
    connect(m_clearButton, &QToolButton::clicked, this, &MyQsoListPage::_clearFilters);

    // The body: the spinner, the empty view or the list.
    m_body = new QStackedWidget(content);
    column->addWidget(m_body, 1);
    // The stack holds the spinner, the empty view and the list; updateView chooses which one is
    // shown.
    m_loadingView = new QWidget(m_body);
    m_loadingIndicator = SecondaryPageFrame::buildLoadingView(m_loadingView);
    m_body->addWidget(m_loadingView);

    m_emptyView = new QWidget(m_body);
    auto* emptyColumn = new QVBoxLayout(m_emptyView);
    emptyColumn->addStretch(1);
    m_emptyIcon = new QLabel(m_emptyView);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyIcon);
    emptyColumn->addSpacing(12);
    m_emptyLabel = new QLabel(m_emptyView);
    m_emptyLabel->setObjectName("emptyText");
    m_emptyLabel->setTextFormat(Qt::PlainText);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setWordWrap(true);
    emptyColumn->addWidget(m_emptyLabel);
    emptyColumn->addStretch(2);
    m_body->addWidget(m_emptyView);

    m_listView = new QListView(m_body);
    m_listView->setObjectName("qsoList");
    m_listView->setAccessibleName(QStringLiteral("QSO list"));
    // One size for every row: the view never asks a hundred thousand size hints.
    m_listView->setUniformItemSizes(true);
    // Scrolling is by pixel, 24 pixels per step, instead of a whole card at a time.
    m_listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_listView->verticalScrollBar()->setSingleStep(24);
    m_listView->setSelectionMode(QAbstractItemView::NoSelection);
    m_listView->setFrameShape(QFrame::NoFrame);
    // Without mouse tracking the view would send no moves with the button up, and the delegate's
    // hover would never change.
    m_listView->setMouseTracking(true);
    m_listView->viewport()->setAutoFillBackground(false);
    m_listView->setAutoFillBackground(false);
    // The view and its viewport are transparent, so the page's background shows between the cards.
    m_listView->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_model = new QsoListModel(this);
    m_delegate = new QsoListDelegate(this);
    m_listView->setModel(m_model);
    m_listView->setItemDelegate(m_delegate);
    // The page sees the list's key presses first, for Return, Enter and Delete.
    m_listView->installEventFilter(this);
    connect(m_delegate, &QsoListDelegate::editRequested, this, &MyQsoListPage::_editQso);
    connect(m_delegate, &QsoListDelegate::deleteRequested, this,
            &MyQsoListPage::_showDeleteConfirmation);
    connect(m_delegate, &QsoListDelegate::hoverChanged, m_listView,
            qOverload<const QModelIndex&>(&QListView::update));
    m_body->addWidget(m_listView);

    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this,
            &MyQsoListPage::rebuild);
    // Called once here to apply the theme, and again on each rebuild notice.
    rebuild();

    _loadQsos();
    // Leftover export files matching the export pattern are swept once the page exists.
    StaleFileSweep::_cleanupOldTempFiles(QsoExports::sweepPattern());
}

MyQsoListPage::~MyQsoListPage() = default;

QList<QsoRecord> MyQsoListPage::filteredQsos() const {
    // The rows shown, in row order: every export works on what the filters leave.
    return m_model->records();
}

QString MyQsoListPage::title() const {
    // Counts the rows shown. Example: 40 records filtered down to 12 give "QSO List (12)".
    return QStringLiteral("QSO List (") + QString::number(m_model->rowCount()) +
           QStringLiteral(")");
}

QsoDeleteDialog* MyQsoListPage::shownDialog() const {
    return m_dialog;
}

QWidget* MyQsoListPage::currentBodyView() const {
    return m_body->currentWidget();
}

void MyQsoListPage::rebuild() {
    // Runs again on every theme change. The closing setExporting call puts the menu icon back in
    // the current colours for the current state.
    m_frame.applyTheme(title());
    m_loadingIndicator->setColor(m_frame.loading->color());
    const QColor ink = ThemeColors::textColor();
    for (QLabel* label : {m_callsignLabel, m_satelliteLabel}) {
        FontConstants::rez_GlobalFontStyle()
            .withSize(12)
            .withWeight(QFont::DemiBold)
            .withColor(ThemeColors::mutedTextColor())
            .applyTo(label);
    }
    m_callsignFrame->applyTheme();
    m_satelliteFrame->applyTheme();
    m_clearButton->setStyleSheet(StyleSheets::iconButton());
    IconCache::setIcon(m_clearButton, glyphIcon(Glyph::Clear, ink));
    m_menuButton->setStyleSheet(StyleSheets::iconButton() +
                                QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    FontConstants::rez_GlobalFontStyle()
        .withSize(15)
        .withWeight(QFont::Normal)
        .withColor(ink)
        .applyTo(m_emptyLabel);
    m_emptyIcon->setPixmap(glyphIcon(Glyph::Inbox, ThemeColors::mutedTextColor(), 64)
                               .pixmap(QSize(64, 64), devicePixelRatioF()));
    m_listView->verticalScrollBar()->setStyleSheet(StyleSheets::scrollBar());
    m_delegate->rebuild();
    m_listView->viewport()->update();
    setExporting(m_isExporting);
}

void MyQsoListPage::setExporting(bool exporting) {
    // The progress bar is hidden here only when an export ends; the progress callback shows it.
    m_isExporting = exporting;
    // While an image is written the menu cannot open: a grey hourglass in its place.
    m_menuButton->setEnabled(!exporting);
    IconCache::setIcon(m_menuButton, exporting ? glyphIcon(Glyph::Hourglass, QColor(0xFF9E9E9E))
                                               : glyphIcon(Glyph::More, Qt::white));
    m_menuButton->setAccessibleName(exporting ? QStringLiteral("Exporting…")
                                              : QStringLiteral("Menu"));
    if (!exporting)
        m_progress->hide();
    m_menuButton->update();
}

void MyQsoListPage::showMessage(const QString& text) {
    // Only while the page is shown: not when it is gone, nor under the edit form.
    if (text.isEmpty() || !isVisible())
        return;
    // The message stays for kMessageDurationMs.
    SnackBar::showMessage(this, text, kMessageDurationMs);
}

// ----- Loading and filtering -----

void MyQsoListPage::_loadQsos() {
    m_isLoading = true;
    // Counts reads requested but not yet done. The spinner stays until the last of them is done:
    // two quick reloads raise the count to 2, and only the second readLog clears m_isLoading.
    ++m_pendingLoads;
    updateView();
    // The spinner is painted first; the log is read on the next turn of the event loop.
    QTimer::singleShot(0, this, &MyQsoListPage::readLog);
}

void MyQsoListPage::readLog() {
    // The lower-case callsigns and satellites are rebuilt in step with m_allQsos, so index i in
    // each list is the same contact.
    const QsoLog log = m_storage->loadLog();
    m_logUnreadable = log.state == QsoLog::State::Unreadable;
    m_allQsos = log.records;
    m_lowerCallsigns.clear();
    m_lowerSatellites.clear();
    m_lowerCallsigns.reserve(m_allQsos.size());
    m_lowerSatellites.reserve(m_allQsos.size());
    for (const QsoRecord& r : std::as_const(m_allQsos)) {
        m_lowerCallsigns << r.callsign().toLower();
        m_lowerSatellites << r.satellite().toLower();
    }
    // Every position in log order: the list shows the whole log.
    QList<int> all(m_allQsos.size());
    for (int i = 0; i < all.size(); ++i)
        all[i] = i;
    // The filter texts stay, but the list shows every record until a filter changes.
    if (--m_pendingLoads <= 0) {
        // The count is clamped at zero.
        m_pendingLoads = 0;
        m_isLoading = false;
    }
    showRows(std::move(all));
}

void MyQsoListPage::showRows(QList<int> positions) {
    // The model gets its own QList, which is implicitly shared and so cheap until one side
    // changes.
    m_model->setRows(m_allQsos, std::move(positions));
    updateView();
}

void MyQsoListPage::updateView() {
    m_frame.topBar->setTitle(title());
    if (m_isLoading) {
        m_body->setCurrentWidget(m_loadingView);
    } else if (m_model->rowCount() == 0) {
        // Example: a log with records but no match gives noMatchText; an empty log gives
        // unreadableText if it could not be read, otherwise noQsosText.
        m_emptyLabel->setText(!m_allQsos.isEmpty() ? noMatchText
                              : m_logUnreadable    ? unreadableText
                                                   : noQsosText);
        m_body->setCurrentWidget(m_emptyView);
    } else {
        m_body->setCurrentWidget(m_listView);
    }
}

void MyQsoListPage::_applyFilters() {
    // A case-insensitive substring match, and a blank field matches everything. Example: "iss"
    // keeps satellites "ISS" and "AISSAT".
    const QString callsign = m_callsignFilterController->text().toLower().trimmed();
    const QString satellite = m_satelliteFilterController->text().toLower().trimmed();
    QList<int> positions;
    positions.reserve(m_allQsos.size());
    for (int i = 0; i < m_allQsos.size(); ++i) {
        if (!callsign.isEmpty() && !m_lowerCallsigns.at(i).contains(callsign))
            continue;
        if (!satellite.isEmpty() && !m_lowerSatellites.at(i).contains(satellite))
            continue;
        positions << i;
    }
    showRows(std::move(positions));
}

void MyQsoListPage::_clearFilters() {
    // Both fields emptied without filtering twice on the way.
    const QSignalBlocker a(m_callsignFilterController);
    const QSignalBlocker b(m_satelliteFilterController);
    m_callsignFilterController->clear();
    m_satelliteFilterController->clear();
    // Clearing always shows the whole log.
    QList<int> all(m_allQsos.size());
    for (int i = 0; i < all.size(); ++i)
        all[i] = i;
    showRows(std::move(all));
}

// ----- Edit and delete -----

void MyQsoListPage::_editQso(int row) {
    // A row that is out of range, as after a reload, does nothing.
    if (row < 0 || row >= m_model->rowCount())
        return;
    Navigator* navigator = Navigator::instance();
    if (!navigator)
        return;
    // The form in edit mode: the card's record and its position in the log as loaded, which
    // the storage checks again before it replaces anything.
    QWidget* form = editPageFactory()
                        ? editPageFactory()(m_model->recordAt(row), m_model->positionAt(row))
                        : new HomePage2(m_model->recordAt(row), m_model->positionAt(row));
    if (!form)
        return;
    QPointer<MyQsoListPage> self(this);
    // The log is reloaded when the form is destroyed, whether it saved or not; the QPointer skips
    // the reload once the page itself is gone.
    connect(form, &QObject::destroyed, this, [self] {
        if (self)
            self->_loadQsos();
    });
    navigator->push(form);
}

void MyQsoListPage::_showDeleteConfirmation(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The card's own record and position, as they are now: a reload while the dialog is open
    // must not turn the answer onto another contact.
    const QsoRecord record = m_model->recordAt(row);
    const int position = m_model->positionAt(row);
    // Parented to the window, not to the page; m_dialog only lets shownDialog report the last
    // dialog opened.
    auto* dialog = new QsoDeleteDialog(window());
    m_dialog = dialog;
    QPointer<MyQsoListPage> self(this);
    connect(dialog, &QDialog::accepted, this, [self, record, position] {
        if (self)
            self->deleteRecord(position, record);
    });
    // With a Navigator, it opens the dialog. Otherwise the dialog is opened window-modal and
    // deletes itself once closed.
    if (Navigator* navigator = Navigator::instance()) {
        navigator->openDialog(dialog);
    } else {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
}

void MyQsoListPage::_deleteQso(int row) {
    // Deletes at once, without asking.
    if (row >= 0 && row < m_model->rowCount())
        deleteRecord(m_model->positionAt(row), m_model->recordAt(row));
}

void MyQsoListPage::deleteRecord(int position, const QsoRecord& record) {
    // The storage gets both the position and the record, and the message reports its answer. Only
    // a success reloads the list.
    if (m_storage->deleteQso(position, record)) {
        showMessage(QStringLiteral("QSO deleted successfully"));
        _loadQsos();
    } else {
        showMessage(QStringLiteral("Failed to delete QSO"));
    }
}

bool MyQsoListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_listView && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int row = m_listView->currentIndex().row();
        // Keys act only on a current row and only without modifiers; everything else goes to the
        // view.
        if (row >= 0 && key->modifiers() == Qt::NoModifier) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                _editQso(row);
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                _showDeleteConfirmation(row);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ----- The menu -----

void MyQsoListPage::populateMenu() {
    // Rebuilt on every opening: the old actions and their connections go with clear().
    m_menu->clear();
    // A fixed dark ink for the menu icons, whatever the theme.
    const QColor ink = QColor(0xFF212121);
    auto add = [this, &ink](Glyph glyph, const QString& label, const QString& value) {
        QAction* action = m_menu->addAction(glyphIcon(glyph, ink, 20), label);
        action->setData(value);
        // Each action carries its value, and _onMenuSelected turns that value into the matching
        // action.
        connect(action, &QAction::triggered, this, [this, value] { _onMenuSelected(value); });
    };
    add(Glyph::Import, QStringLiteral("Import JSON"), QStringLiteral("import"));
    // Import is always offered; the exports only while rows are shown.
    if (m_model->rowCount() == 0)
        return;
    m_menu->addSeparator();
    add(Glyph::Image, QStringLiteral("Share as Image"), QStringLiteral("image"));
    add(Glyph::Csv, QStringLiteral("Share as CSV"), QStringLiteral("csv"));
    add(Glyph::Json, QStringLiteral("Share as JSON"), QStringLiteral("json"));
    add(Glyph::Email, QStringLiteral("Send via Email"), QStringLiteral("email"));
}

void MyQsoListPage::_onMenuSelected(const QString& value) {
    if (value == QLatin1String("import"))
        _importFromJson();
    else if (value == QLatin1String("image"))
        _shareAsImage();
    else if (value == QLatin1String("csv"))
        _shareAsCsv();
    else if (value == QLatin1String("json"))
        _shareAsJson();
    else if (value == QLatin1String("email"))
        _shareViaEmail();
}

// ----- Import -----

void MyQsoListPage::_importFromJson() {
    QPointer<MyQsoListPage> self(this);
    // The picker answers later, perhaps after the page is gone, so the callback holds a QPointer
    // and checks it first.
    FilePicker::instance()->pickExistingFile(
        {QStringLiteral("Select JSON file to import"), QStringLiteral("*.json")}, this, this,
        [self](const std::optional<QString>& path) {
            if (!self)
                return;
            const QsoJsonImport::Result result = QsoJsonImport::importFile(path, *self->m_storage);
            if (result.message.isEmpty())
                return;
            // The list is reloaded before the message is shown.
            if (result.added)
                self->_loadQsos();
            self->showMessage(result.message);
            // The unreadable log was kept aside: say where, so its contacts can be found.
            if (!result.setAsidePath.isEmpty())
                QsoLogMovedDialog::showFor(self, result.setAsidePath);
        });
}

// ----- Exports -----

void MyQsoListPage::_shareAsCsv() {
    // Each export gets the filtered records, and its messages are shown on the page.
    ExportRunner::start(this, QsoExports::csvParameters(filteredQsos()),
                        [this](const QString& m) { showMessage(m); });
}

void MyQsoListPage::_shareAsJson() {
    ExportRunner::start(this, QsoExports::jsonParameters(filteredQsos()),
                        [this](const QString& m) { showMessage(m); });
}

void MyQsoListPage::_shareViaEmail() {
    ExportRunner::start(this, QsoExports::emailParameters(filteredQsos()),
                        [this](const QString& m) { showMessage(m); });
}

void MyQsoListPage::_shareAsImage() {
    const QList<QsoRecord> records = filteredQsos();
    // An empty list gives the exports' empty message, and a second request while an image is being
    // written does nothing.
    if (records.isEmpty()) {
        showMessage(QsoExports::emptyMessage);
        return;
    }
    if (m_isExporting)
        return;
    setExporting(true);
    m_progress->setValue(0);
    QPointer<MyQsoListPage> self(this);
    // The capture callback ends the exporting state and hands the menu back.
    auto captured = [self] {
        if (self)
            self->setExporting(false);
    };
    auto progress = [self](double fraction) {
        if (!self)
            return;
        self->m_progress->show();
        // Example: a fraction of 0.25 sets the bar to 250 of 1000.
        self->m_progress->setValue(int(fraction * 1000));
    };
    // The image export runs through the same ExportRunner as the other exports, with the capture
    // and progress callbacks attached.
    ExportRunner::start(this, QsoExports::imageParameters(records, this, captured, progress),
                        [this](const QString& m) { showMessage(m); });
}
