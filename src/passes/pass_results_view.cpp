/*
 * Builds the results part of a pass page: a summary box with a title, figure labels, action
 * buttons and a thin export progress bar, above a scroll area whose pass cards are created only
 * when needed. refresh reads the search's pass list; a new list makes rebuildList lay out m_tops,
 * the top of every card computed from its record's height, and fix the content height, before any
 * card exists. ensureCards then builds the cards near the scroll position and deletes those far
 * from it, keyed by pass index in m_cards. Scrolling and viewport resizes call ensureCards,
 * content resizes move the built cards, and each card's signals are passed on with its pass index.
 */
#include "passes/pass_results_view.h"

#include "app/theme/font_constants.h"
#include "app/theme/style_sheets.h"
#include "app/theme/theme_colors.h"
#include "passes/pass_card.h"
#include "passes/pass_search.h"
#include "passes/pass_summary.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Fixed accent colours for the buttons and figure labels; applyTheme uses them under every scheme,
// unlike the theme colours it also reads.
const QColor kPurple(0xFF9C27B0);
const QColor kOrange(0xFFFF9800);
const QColor kBlue(0xFF2196F3);
const QColor kGreen(0xFF4CAF50);

// The button gets its text as its accessible name too; its look is left to styleButton so that
// applyTheme can redo it.
QToolButton* summaryButton(QWidget* parent, const QString& text) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setAccessibleName(text);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(14, 14));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The shared button sheet with a smaller padding and font; the replace changes nothing unless the
// sheet holds that exact padding text.
void styleButton(QToolButton* b, const QColor& fill, PassGlyphs::Glyph glyph) {
    b->setStyleSheet(
        StyleSheets::button(fill, Qt::white, 6).replace("padding: 8px 14px", "padding: 4px 8px") +
        " QToolButton { font-size: 11px; }");
    b->setIcon(PassGlyphs::icon(glyph, Qt::white, 14));
}

} // namespace

// The summary has one row of title and buttons, one row of figures, and on Many Sats a third row;
// labels of the other variant are never created and stay nullptr, which applyTheme checks before
// styling.
PassResultsView::PassResultsView(Variant variant, Source source, QWidget* parent)
    : QWidget(parent), m_variant(variant), m_source(std::move(source)) {
    setObjectName("passResultsView");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_summary = new QWidget(this);
    m_summary->setObjectName("passSummary");
    m_summary->setAttribute(Qt::WA_StyledBackground);
    auto* box = new QVBoxLayout(m_summary);
    box->setContentsMargins(12, 10, 12, 8);
    box->setSpacing(6);
    auto* first = new QHBoxLayout;
    m_title = new QLabel(m_summary);
    first->addWidget(m_title, 1);
    // Only Many Sats has a Timeline button; on One Sat m_timeline stays nullptr, and so does
    // timelineButton().
    if (variant == Variant::ManySats) {
        m_timeline = summaryButton(m_summary, QStringLiteral("Timeline"));
        first->addWidget(m_timeline);
        connect(m_timeline, &QToolButton::clicked, this, &PassResultsView::timelineRequested);
    }
    m_screenshot = summaryButton(m_summary, QStringLiteral("Screenshot"));
    m_exportCsv = summaryButton(m_summary, QStringLiteral("Export CSV"));
    first->addWidget(m_screenshot);
    first->addWidget(m_exportCsv);
    connect(m_screenshot, &QToolButton::clicked, this, &PassResultsView::screenshotRequested);
    connect(m_exportCsv, &QToolButton::clicked, this, &PassResultsView::exportCsvRequested);
    box->addLayout(first);

    auto* second = new QHBoxLayout;
    m_total = new QLabel(m_summary);
    second->addWidget(m_total);
    second->addStretch(1);
    // m_figures keeps the figure labels in the order of their lines, which is the order
    // summaryTexts returns them in.
    m_figures << m_total;
    if (variant == Variant::OneSat) {
        m_best = new QLabel(m_summary);
        second->addWidget(m_best);
        m_figures << m_best;
        box->addLayout(second);
    } else {
        m_unique = new QLabel(m_summary);
        second->addWidget(m_unique);
        m_figures << m_unique;
        box->addLayout(second);
        auto* third = new QHBoxLayout;
        m_enabled = new QLabel(m_summary);
        m_mostActive = new QLabel(m_summary);
        third->addWidget(m_enabled);
        third->addStretch(1);
        third->addWidget(m_mostActive);
        m_figures << m_enabled << m_mostActive;
        box->addLayout(third);
    }
    m_progress = new QProgressBar(m_summary);
    m_progress->setObjectName("imageExportProgress");
    m_progress->setAccessibleName(QStringLiteral("Image export progress"));
    // A range of 1000 steps lets imageExportProgress map a fraction to per-mille steps.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    // The bar stays hidden until imageExportStarted runs.
    m_progress->hide();
    box->addWidget(m_progress);
    column->addWidget(m_summary);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName("passList");
    m_scroll->setAccessibleName(QStringLiteral("Passes"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With horizontal scrolling off and a resizable widget, the content takes the viewport's
    // width, while its height is fixed by rebuildList.
    m_scroll->setWidgetResizable(true);
    m_content = new QWidget;
    m_content->setObjectName("passListContent");
    m_scroll->setWidget(m_content);
    // The list stands on the page's background (setWidget turns the fill on).
    m_content->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // A viewport resize can bring more of the list into view (ensureCards); a content resize
    // changes the width the built cards must take (placeCards).
    m_scroll->viewport()->installEventFilter(this);
    m_content->installEventFilter(this);
    // Every scroll step builds the cards that come near and drops those left far behind.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PassResultsView::ensureCards);
    column->addWidget(m_scroll, 1);
    // Styled last, once every widget it touches exists.
    applyTheme();
}

PassReading::NameRule PassResultsView::rule() const {
    return m_variant == Variant::OneSat ? PassReading::NameRule::OneSat
                                        : PassReading::NameRule::ManySats;
}

// The alert key of a record under its page name; it must match the key ensureCards uses for new
// cards, or the bell of a built card and a new one would disagree.
QString PassResultsView::alertKey(const PassRecord& record) const {
    return PassSummary::_passAlertKey(record, m_source.passName(record));
}

void PassResultsView::refresh() {
    const PassRecordList& passes = m_source.search->passes();
    // A search replaces the list, so a list that still shares our copy's data is the one shown.
    if (passes.constData() != m_shown.constData() || passes.size() != m_shown.size()) {
        m_shown = passes;
        rebuildList();
    } else {
        // Same list: only the bells of the cards that exist are set here; cards built later read
        // the keys themselves.
        const QSet<QString>& keys = m_source.search->scheduledPassKeys();
        for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
            it.value()->setScheduled(keys.contains(alertKey(it.value()->record())));
    }
    // The summary is updated on every refresh, because on Many Sats it also shows the search's
    // current count of enabled satellites.
    updateSummary();
}

// Drops every card and recomputes the tops. With card heights 120 and 90 and kCardSpacing 8,
// m_tops is {0, 128, 226}: one top per card plus the end, so m_tops[i + 1] is always defined for a
// card i.
void PassResultsView::rebuildList() {
    qDeleteAll(m_cards);
    m_cards.clear();
    m_tops.clear();
    m_tops.reserve(m_shown.size() + 1);
    int y = 0;
    const PassReading::NameRule r = rule();
    for (const PassRecord& record : std::as_const(m_shown)) {
        m_tops << y;
        y += PassCard::heightFor(record, r) + kCardSpacing;
    }
    m_tops << y;
    m_content->setFixedHeight(qMax(0, y));
    // Back to the top; setValue only signals when the value changes, so ensureCards is also called
    // directly for a list that was already at 0.
    m_scroll->verticalScrollBar()->setValue(0);
    ensureCards();
}

int PassResultsView::contentHeight() const {
    return m_tops.isEmpty() ? 0 : m_tops.last();
}

// Builds cards from the scroll position to two screens below it and deletes cards outside one
// screen above to three screens below. With a viewport of 600 and a scroll value of 1000, cards
// overlapping 1000..2200 are built and cards wholly outside 400..2800 are deleted.
void PassResultsView::ensureCards() {
    // An empty list has no cards to keep or build; rebuildList has already deleted them.
    if (m_shown.isEmpty())
        return;
    // At least 1, so that the window is not empty while the viewport has no height yet.
    const int view = qMax(1, m_scroll->viewport()->height());
    const int top = m_scroll->verticalScrollBar()->value();
    // In view and one screen ahead; cards more than a screen behind or two ahead go.
    const int buildFrom = top, buildTo = top + 2 * view;
    const int keepFrom = top - view, keepTo = top + 3 * view;
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        const int i = it.key();
        if (m_tops[i + 1] < keepFrom || m_tops[i] > keepTo) {
            delete it.value();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    // The last card whose top is at or above buildFrom: with tops {0, 128, 226, …} and buildFrom
    // 150, upper_bound stops at index 2, and index 1, the card spanning 128..226, is the first one
    // built.
    auto first = std::upper_bound(m_tops.cbegin(), m_tops.cend() - 1, buildFrom);
    int index = int(std::max<qsizetype>(0, (first - m_tops.cbegin()) - 1));
    const QSet<QString>& keys = m_source.search->scheduledPassKeys();
    const PassReading::NameRule r = rule();
    const int width = m_scroll->viewport()->width();
    // Goes on until a card's top lies below buildTo; cards already built are skipped, not rebuilt.
    for (; index < m_shown.size() && m_tops[index] <= buildTo; ++index) {
        if (m_cards.contains(index))
            continue;
        const PassRecord& record = m_shown.at(index);
        PassCard::Options options;
        options.rule = r;
        options.passName = m_source.passName(record);
        options.scheduled = keys.contains(PassSummary::_passAlertKey(record, options.passName));
        auto* card = new PassCard(record, index, options, m_content);
        // The card's height leaves out the spacing, which remains as the gap under it.
        card->setGeometry(0, m_tops[index], width,
                          m_tops[index + 1] - m_tops[index] - kCardSpacing);
        // The index into m_shown travels with each forwarded signal; it stays valid because a new
        // list deletes every card before m_shown changes meaning.
        const int i = index;
        connect(card, &PassCard::notificationToggleRequested, this,
                [this, i] { emit notificationToggleRequested(i); });
        connect(card, &PassCard::calendarRequested, this, [this, i] { emit calendarRequested(i); });
        connect(card, &PassCard::detailsRequested, this, [this, i] { emit detailsRequested(i); });
        connect(card, &PassCard::compassRequested, this, [this, i] { emit compassRequested(i); });
        // A child added to a parent that is already visible has to be shown explicitly.
        card->show();
        m_cards.insert(index, card);
    }
}

// Only the width changes here; the tops depend on the records alone and stay as rebuildList left
// them.
void PassResultsView::placeCards() {
    const int width = m_scroll->viewport()->width();
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
        const int i = it.key();
        it.value()->setGeometry(0, m_tops[i], width, m_tops[i + 1] - m_tops[i] - kCardSpacing);
    }
}

bool PassResultsView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == m_scroll->viewport())
            ensureCards();
        else if (watched == m_content)
            placeCards();
    }
    // Resize events are only watched, never consumed.
    return QWidget::eventFilter(watched, event);
}

// Puts the card's top at the top of the viewport (the scroll bar may clamp it near the end) and
// builds around it; the direct ensureCards covers a value that did not change. Returns nullptr for
// an index outside the list.
PassCard* PassResultsView::showCard(int index) {
    if (index < 0 || index >= m_shown.size())
        return nullptr;
    m_scroll->verticalScrollBar()->setValue(m_tops[index]);
    ensureCards();
    return m_cards.value(index);
}

// Cards that are not built are skipped; they compute their chip when they are built.
void PassResultsView::refreshCountdowns() {
    for (PassCard* card : std::as_const(m_cards))
        card->refreshCountdown();
}

void PassResultsView::updateSummary() {
    const PassRecordList& passes = m_shown;
    if (m_variant == Variant::OneSat) {
        // Without a searchedSatellite callback the summary gets the empty text for the satellite.
        const PassSummary::Figures f = PassSummary::oneSat(
            passes, m_source.searchedSatellite ? m_source.searchedSatellite() : QString());
        m_title->setText(f.title);
        m_total->setText(PassSummary::totalPassesLabel + QString::number(f.totalPasses));
        m_best->setText(f.bestElevation.isEmpty()
                            ? QString()
                            : PassSummary::bestElevationLabel + f.bestElevation);
        // An empty best elevation hides the label, so summaryTexts leaves it out too.
        m_best->setVisible(!f.bestElevation.isEmpty());
    } else {
        const PassSummary::Figures f =
            PassSummary::manySats(passes, int(m_source.search->enabledSatellites().size()));
        m_title->setText(f.title);
        m_total->setText(PassSummary::totalPassesLabel + QString::number(f.totalPasses));
        m_unique->setText(PassSummary::uniqueSatellitesLabel + QString::number(f.uniqueSatellites));
        m_enabled->setText(f.enabledSatellites.isEmpty()
                               ? QString()
                               : PassSummary::enabledSatellitesLabel + f.enabledSatellites);
        // The enabled and most-active lines hide the same way when their figure is empty.
        m_enabled->setVisible(!f.enabledSatellites.isEmpty());
        m_mostActive->setText(f.mostActive.isEmpty() ? QString()
                                                     : PassSummary::mostActiveLabel + f.mostActive);
        m_mostActive->setVisible(!f.mostActive.isEmpty());
    }
    // Accessible names follow the texts just set, so they are current after every update.
    m_title->setAccessibleName(m_title->text());
    for (QLabel* l : std::as_const(m_figures))
        l->setAccessibleName(l->text());
}

QString PassResultsView::summaryTitle() const {
    return m_title->text();
}

// Only non-empty figures, in the order of m_figures.
QStringList PassResultsView::summaryTexts() const {
    QStringList texts;
    for (const QLabel* l : m_figures)
        if (!l->text().isEmpty())
            texts << l->text();
    return texts;
}

void PassResultsView::imageExportStarted() {
    // Counts overlapping exports so the bar stays until the last one finishes; each start sets it
    // back to 0.
    ++m_imageExports;
    m_progress->setValue(0);
    m_progress->show();
}

void PassResultsView::imageExportProgress(double fraction) {
    // Clamped to 0..1 first: 0.42 gives 420 of 1000, and 1.7 gives 1000.
    m_progress->setValue(int(qBound(0.0, fraction, 1.0) * 1000));
}

void PassResultsView::imageExportFinished() {
    // Never below 0, so a finish without a start cannot keep the bar hidden through the next
    // export.
    m_imageExports = qMax(0, m_imageExports - 1);
    if (m_imageExports == 0)
        m_progress->hide();
}

// Sets fonts, colours and button styles again for the current scheme; labels and buttons absent
// from this variant are skipped, and built cards restyle themselves.
void PassResultsView::applyTheme() {
    auto text = [](int size, QFont::Weight w, const QColor& c) {
        return FontConstants::rez_GlobalFontStyle().withSize(size).withWeight(w).withColor(c);
    };
    m_summary->setStyleSheet(QString("#passSummary { background: %1; border-radius: 12px; }")
                                 .arg(StyleSheets::rgba(ThemeColors::cardBackgroundColor())));
    text(15, QFont::Bold, ThemeColors::textColor()).applyTo(m_title);
    text(12, QFont::Normal, ThemeColors::textColor()).applyTo(m_total);
    if (m_best)
        text(12, QFont::Bold, kGreen).applyTo(m_best);
    if (m_unique)
        text(12, QFont::Normal, ThemeColors::textColor()).applyTo(m_unique);
    if (m_enabled)
        text(12, QFont::Bold, kOrange).applyTo(m_enabled);
    if (m_mostActive)
        text(12, QFont::Bold, kGreen).applyTo(m_mostActive);
    if (m_timeline)
        styleButton(m_timeline, kPurple, PassGlyphs::Glyph::Timeline);
    // The Screenshot button is purple on One Sat and orange on Many Sats.
    styleButton(m_screenshot, m_variant == Variant::OneSat ? kPurple : kOrange,
                PassGlyphs::Glyph::Picture);
    styleButton(m_exportCsv, kBlue, PassGlyphs::Glyph::Share);
    m_progress->setStyleSheet(QString("QProgressBar { background: %1; border: none; }"
                                      " QProgressBar::chunk { background: %2; }")
                                  .arg(StyleSheets::rgba(ThemeColors::panelHeaderColor()),
                                       StyleSheets::rgba(ThemeColors::accentColor())));
    m_scroll->verticalScrollBar()->setStyleSheet(StyleSheets::scrollBar());
    for (PassCard* card : std::as_const(m_cards))
        card->applyTheme();
}
