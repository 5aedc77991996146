/*
 * Builds the New-QSO page: a scroll area holding the form panel with ten line edits, three icon
 * buttons, the Add, View LIST and Clear buttons, a satellite completer, the yearly statistics card
 * and a hidden copy of that card used only for image export. Typed texts go through
 * NewQsoFormRules into a record that QsoStorageManager saves or updates, after which the
 * statistics are reloaded from the whole log. The flags _allFieldsFilled and _isSaved together
 * decide through applyButtonState whether Add is enabled, and _isExporting keeps a second export
 * from starting while one runs. build() creates every widget before rebuild() styles them, and the
 * first log read is deferred to startWork.
 */
#include "qso/new_qso_page.h"

#include "app/export/export_runner.h"
#include "app/settings/settings_manager.h"
#include "app/theme/background.h"
#include "app/theme/font_constants.h"
#include "app/theme/icon_cache.h"
#include "app/theme/style_sheets.h"
#include "app/theme/theme_colors.h"
#include "app/widgets/field_frame.h"
#include "app/widgets/section_panel.h"
#include "qso/qso_glyphs.h"
#include "qso/qso_list_page.h"
#include "qso/qso_log_moved_dialog.h"
#include "qso/qso_logging.h"
#include "qso/qso_statistics_card.h"
#include "qso/qso_storage_manager.h"

#include "platform/banded_png_capture.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/preferences.h"
#include "platform/rebuild_notifier.h"
#include "platform/see_through.h"
#include "platform/snack_bar.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Widest the form and card column may grow; the page centres it when the window is wider.
constexpr int kContentMaxWidth = 780;
// Used both for each icon button's icon size and for the pixel size of the glyphs that rebuild
// renders.
constexpr int kIconSize = 22;

// Per-field caption, placeholder example and on-screen keyboard hints.
struct FieldInfo {
    const char* label;
    const char* hint;
    Qt::InputMethodHints keyboard;
};

// Indexed by the Field enum, so the rows must stay in enum order: fieldLabel, fieldHint and
// _buildTextField all look fields up by that index.
const FieldInfo kFields[HomePage2::kFieldCount] = {
    {"Worked Callsign", "e.g. QX7ZRV", Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText},
    {"Worked GRID", "e.g. LL93eo33", Qt::ImhNoPredictiveText},
    {"UTC Date (YYYYMMDD)", "e.g. 20250101", Qt::ImhDigitsOnly},
    {"UTC Time (HH:MM:SS)", "e.g. 14:30:00", Qt::ImhPreferNumbers},
    {"Satellite", "e.g. ISS", Qt::ImhNoPredictiveText},
    {"Mode", "e.g. FM", Qt::ImhPreferUppercase},
    {"TX Band", "e.g. 2M", Qt::ImhPreferUppercase},
    {"TX Frequency", "e.g. 145.990", Qt::ImhFormattedNumbersOnly},
    {"RX Band", "e.g. 70CM", Qt::ImhPreferUppercase},
    {"RX Frequency", "e.g. 437.800", Qt::ImhFormattedNumbersOnly},
};

// Shared by the visible message under a field and the field's accessible description in
// validateForm.
const QString kRequired = QStringLiteral("Required");

// The global font style with only size, weight and colour changed, applied by rebuild to the
// title, captions and required labels.
TextStyle textStyle(int pixelSize, QFont::Weight weight, const QColor& colour) {
    return FontConstants::rez_GlobalFontStyle().withSize(pixelSize).withWeight(weight).withColor(
        colour);
}

} // namespace

// ----- construction -----

HomePage2::HomePage2(QWidget* parent) : QWidget(parent) {
    // m_existingRecord is still empty here, so isEditMode() is false throughout build.
    build();
}

// Both members are set before build runs, so isEditMode() already holds inside build and
// buildForm.
HomePage2::HomePage2(const QsoRecord& existingRecord, int editIndex, QWidget* parent)
    : QWidget(parent), m_existingRecord(existingRecord), m_editIndex(editIndex) {
    build();
}

HomePage2::~HomePage2() = default;

// Widgets are made first, then edit-mode texts are set, then the change signals are connected,
// then rebuild styles everything; statistics are loaded later by startWork.
void HomePage2::build() {
    setObjectName("HomePage2");
    _satelliteNames = supportedSatellites;
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // Edit mode places the scroll area in the page frame's stacked body; the tab gives it its own
    // zero-margin layout behind a Background.
    if (isEditMode()) {
        // The edit page's way back is Esc or Alt+Left, which a mouse user cannot see: a bar
        // with only its back button shows it.
        m_frame = SecondaryPageFrame::build(this, {0});
        m_frame->body->addWidget(m_scroll);
        m_frame->body->setCurrentWidget(m_scroll);
    } else {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(new Background(m_scroll, this));
    }

    auto* content = new QWidget;
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(16, 16, 16, 24);
    auto* column = new QWidget;
    column->setMaximumWidth(kContentMaxWidth);
    // Zero-stretch spacers on both sides with the column at stretch 1: the column takes width up
    // to kContentMaxWidth and the spacers share what is left, centring it.
    centring->addStretch(0);
    centring->addWidget(column, 1);
    centring->addStretch(0);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    // The form sits above the statistics card; the trailing stretch keeps both at the top when the
    // page is taller than they are.
    col->addWidget(buildForm());
    col->addWidget(_buildStatisticsCard());
    col->addStretch(1);
    m_scroll->setWidget(content);
    makeSeeThrough(m_scroll);
    // The export card is parented to the page but never added to the layout.
    _buildHiddenExportStatisticsCard();

    // A page-wide rebuild request re-applies colours, fonts and icons.
    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this, &HomePage2::rebuild);

    // Edit mode: the record's texts as they are stored; only then is the filled test attached,
    // so "Update QSO" stays disabled until the first change.
    if (m_existingRecord)
        setTexts(NewQsoFormRules::textsOf(*m_existingRecord));
    // Both signals recompute the same flag, so a repeated call is harmless; in edit mode the flag
    // stays false until the first change after setTexts.
    for (QLineEdit* f : std::as_const(m_fields)) {
        connect(f, &QLineEdit::textChanged, this, &HomePage2::_checkAllFieldsFilled);
        connect(f, &QLineEdit::cursorPositionChanged, this, &HomePage2::_checkAllFieldsFilled);
    }
    // Styles every widget and applies the initial button state, which leaves Add disabled because
    // _allFieldsFilled starts false.
    rebuild();
    // Reading a large log must not hold up the shell's first frame.
    QTimer::singleShot(0, this, &HomePage2::startWork);
}

// Runs on the first event-loop turn after construction: fills the card from the log, then removes
// leftover files matching sweepPattern.
void HomePage2::startWork() {
    _loadStatistics();
    StaleFileSweep::_cleanupOldTempFiles(sweepPattern());
}

// Any index outside 0..kFieldCount-1 gives an empty string rather than reading past kFields.
QString HomePage2::fieldLabel(int field) {
    return field >= 0 && field < kFieldCount ? QString::fromLatin1(kFields[field].label)
                                             : QString();
}

QString HomePage2::fieldHint(int field) {
    return field >= 0 && field < kFieldCount ? QString::fromLatin1(kFields[field].hint) : QString();
}

// Prefix and suffix match the names built by exportFileName, so the sweep finds earlier exported
// images.
const StaleFileSweep::Pattern& HomePage2::sweepPattern() {
    static const StaleFileSweep::Pattern pattern{{QStringLiteral("QSO_Statistics_")},
                                                 {QStringLiteral(".png")}};
    return pattern;
}

// Formats `now` as given, with no conversion to UTC: the prefix, fifteen characters of date and
// time separated by an underscore, then ".png".
QString HomePage2::exportFileName(const QDateTime& now) {
    return QStringLiteral("QSO_Statistics_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".png");
}

// Appends to m_fields, m_captions, m_frames and m_required together, so index i of each list
// belongs to field i as long as buildForm calls this in enum order.
QWidget* HomePage2::_buildTextField(int which) {
    auto* field = new QLineEdit;
    field->setPlaceholderText(fieldHint(which));
    field->setInputMethodHints(kFields[which].keyboard);
    field->setAccessibleName(fieldLabel(which));
    field->setObjectName(QStringLiteral("field%1").arg(which));
    m_fields << field;

    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto* caption = new QLabel(fieldLabel(which));
    // Links the caption to its field, so activating the caption moves focus to the field.
    caption->setBuddy(field);
    m_captions << caption;
    col->addWidget(caption);
    auto* frame = new FieldFrame(field);
    m_frames << frame;
    col->addWidget(frame);
    auto* required = new QLabel(kRequired);
    // Hidden until validateForm finds the field empty.
    required->setVisible(false);
    m_required << required;
    col->addWidget(required);
    return box;
}

QToolButton* HomePage2::makeIconButton(const QString& tooltip, const QString& accessibleName) {
    auto* b = new QToolButton;
    b->setToolTip(tooltip);
    b->setAccessibleName(accessibleName);
    b->setAutoRaise(true);
    b->setIconSize(QSize(kIconSize, kIconSize));
    b->setFixedSize(38, 38);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(StyleSheets::iconButton());
    m_iconButtons << b;
    return b;
}

// stretches.value(i) gives 0 when the list is shorter than cells, so a missing stretch makes that
// cell fixed-width.
QWidget* HomePage2::row(const QList<QWidget*>& cells, const QList<int>& stretches) {
    auto* r = new QWidget;
    auto* l = new QHBoxLayout(r);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    for (int i = 0; i < cells.size(); ++i) {
        const int stretch = stretches.value(i);
        // An icon button sits level with the field, below the field's label.
        if (stretch == 0)
            l->addWidget(cells[i], 0, Qt::AlignTop);
        else
            l->addWidget(cells[i], stretch, Qt::AlignTop);
    }
    return r;
}

QWidget* HomePage2::buildForm() {
    // The border is given as a function, so the alpha it reads from isDarkMode is the one current
    // when it runs; rebuild calls update on the panel after a theme change.
    m_formPanel = new SectionPanel(&ThemeColors::panelBackgroundColor, [] {
        QColor border = ThemeColors::dialogBorderColor();
        border.setAlphaF(isDarkMode ? 0.6 : 0.8);
        return border;
    });
    auto* col = new QVBoxLayout(m_formPanel);
    col->setContentsMargins(16, 14, 16, 16);
    col->setSpacing(10);
    m_title = new QLabel(QStringLiteral("QSO Entry"));
    m_title->setAccessibleName(m_title->text());
    col->addWidget(m_title);

    QWidget* fields[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i)
        fields[i] = _buildTextField(i);
    // The named controllers alias entries of m_fields, which holds the fields in enum order at
    // this point.
    _callsignController = m_fields[Callsign];
    _gridController = m_fields[Grid];
    _dateController = m_fields[Date];
    _timeController = m_fields[Time];
    _satelliteController = m_fields[Satellite];
    _modeController = m_fields[Mode];
    _txBandController = m_fields[TxBand];
    _txFreqController = m_fields[TxFreq];
    _rxBandController = m_fields[RxBand];
    _rxFreqController = m_fields[RxFreq];

    m_clearCallsignAndGrid =
        makeIconButton(QStringLiteral("Clear Callsign and Grid"), "Clear Callsign and Grid");
    // This button gets no tooltip, only an accessible name.
    m_fillDateTime = makeIconButton(QString(), QStringLiteral("Fill current UTC date and time"));
    m_fillDefaults =
        makeIconButton(QStringLiteral("Fill satellite defaults"), "Fill satellite defaults");
    // Level with the fields: the label above each field takes this much.
    for (QToolButton* b : {m_clearCallsignAndGrid, m_fillDateTime, m_fillDefaults})
        b->setContentsMargins(0, 0, 0, 0);
    // The 19-pixel top margin stands in for the caption above each field; the button moves into
    // this holder, and the holder is what row() receives.
    auto withLabelRoom = [](QToolButton* b) {
        auto* holder = new QWidget;
        auto* l = new QVBoxLayout(holder);
        l->setContentsMargins(0, 19, 0, 0);
        l->addWidget(b);
        return holder;
    };
    connect(m_clearCallsignAndGrid, &QToolButton::clicked, this, &HomePage2::_clearCallsignAndGrid);
    connect(m_fillDateTime, &QToolButton::clicked, this, &HomePage2::_fillCurrentDateTime);
    connect(m_fillDefaults, &QToolButton::clicked, this, &HomePage2::_fillSatelliteDefaults);

    // Icon holders get stretch 0, so they keep their fixed 38-pixel width while the fields share
    // the rest.
    col->addWidget(
        row({fields[Callsign], fields[Grid], withLabelRoom(m_clearCallsignAndGrid)}, {1, 1, 0}));
    col->addWidget(row({fields[Date], fields[Time], withLabelRoom(m_fillDateTime)}, {1, 1, 0}));
    col->addWidget(
        row({fields[Satellite], withLabelRoom(m_fillDefaults), fields[Mode]}, {1, 0, 1}));
    col->addWidget(row({fields[TxBand], fields[TxFreq]}, {1, 1}));
    col->addWidget(row({fields[RxBand], fields[RxFreq]}, {1, 1}));
    // Needs _satelliteController, so it must follow the field loop above.
    _buildSatelliteAutocomplete();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // The button's text is chosen once here from the mode; it does not change afterwards.
    m_add =
        new QPushButton(isEditMode() ? QStringLiteral("Update QSO") : QStringLiteral("Add QSO"));
    m_viewList = new QPushButton(QStringLiteral("View LIST"));
    m_clear = new QPushButton(QStringLiteral("Clear"));
    for (QPushButton* b : {m_add, m_viewList, m_clear}) {
        b->setAccessibleName(b->text());
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(42);
        buttons->addWidget(b, 1);
    }
    connect(m_add, &QPushButton::clicked, this, &HomePage2::_addToQsoList);
    connect(m_viewList, &QPushButton::clicked, this, &HomePage2::_viewQsoList);
    connect(m_clear, &QPushButton::clicked, this, &HomePage2::_clearData);
    col->addSpacing(4);
    col->addLayout(buttons);
    // Tab runs along the rows as they are seen, each row's button after its fields.
    QWidget* order[] = {_callsignController,
                        _gridController,
                        m_clearCallsignAndGrid,
                        _dateController,
                        _timeController,
                        m_fillDateTime,
                        _satelliteController,
                        m_fillDefaults,
                        _modeController,
                        _txBandController,
                        _txFreqController,
                        _rxBandController,
                        _rxFreqController,
                        m_add,
                        m_viewList,
                        m_clear};
    // Chains each widget to the one before it: sixteen widgets give fifteen setTabOrder calls.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    return m_formPanel;
}

void HomePage2::_buildSatelliteAutocomplete() {
    // Our own list of suggestions (contains, catalogue order), not the completer's prefix
    // filter: the completer only shows what it is given.
    m_suggestions = new QStringListModel(this);
    m_completer = new QCompleter(m_suggestions, this);
    // Shows the model's rows unfiltered, so the contains-matching from NewQsoFormRules is not
    // narrowed again to a prefix match.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setWidget(_satelliteController);
    m_completer->setMaxVisibleItems(8);
    QAbstractItemView* popup = m_completer->popup();
    popup->setMaximumSize(kSuggestionsMaxWidth, kSuggestionsMaxHeight);
    popup->setAccessibleName(QStringLiteral("Satellite suggestions"));
    // textEdited fires only for user typing, so setText from setTexts, from a chosen suggestion or
    // from Clear never reopens the popup.
    connect(_satelliteController, &QLineEdit::textEdited, this, &HomePage2::updateSuggestions);
    // qOverload selects the QString overload of activated; the setText inside does not emit
    // textEdited, so picking a name does not refill the list.
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& name) {
                _satelliteController->setText(name);
                m_completer->popup()->hide();
            });
}

// Replaces the model's rows with the rules' matches; an empty text gives no matches, so the popup
// is hidden instead.
void HomePage2::updateSuggestions(const QString& typed) {
    const QStringList names = NewQsoFormRules::satelliteSuggestions(typed);
    m_suggestions->setStringList(names);
    QAbstractItemView* popup = m_completer->popup();
    if (names.isEmpty()) {
        popup->hide();
        return;
    }
    // The popup font is reset to 12 px normal weight on every showing.
    QFont small = FontConstants::rez_GlobalFontStyle().font;
    small.setPixelSize(12);
    small.setWeight(QFont::Normal);
    popup->setFont(small);
    // The popup is anchored at the field with its width capped: a field 500 px wide gives a 300 px
    // popup, one 200 px wide gives 200.
    const QRect field = _satelliteController->rect();
    m_completer->complete(QRect(
        field.topLeft(), QSize(std::min(field.width(), kSuggestionsMaxWidth), field.height())));
}

// Stays hidden until showStatistics finds the statistics loaded; the year buttons reload only when
// a previous or next year with contacts exists.
QWidget* HomePage2::_buildStatisticsCard() {
    m_card = new QsoStatisticsCard(QsoStatisticsCard::Kind::Page);
    m_card->setVisible(false);
    connect(m_card->previousYearButton(), &QToolButton::clicked, this, [this] {
        if (const auto year = m_statistics._getPreviousAvailableYear())
            _loadStatistics(*year);
    });
    connect(m_card->nextYearButton(), &QToolButton::clicked, this, [this] {
        if (const auto year = m_statistics._getNextAvailableYear())
            _loadStatistics(*year);
    });
    connect(m_card->exportButton(), &QToolButton::clicked, this,
            &HomePage2::_exportStatisticsAsImage);
    return m_card;
}

QWidget* HomePage2::_buildHiddenExportStatisticsCard() {
    // Laid out with the page but never shown: kept hidden rather than only moved out of sight,
    // so neither Tab nor a screen reader comes upon a second copy of the figures.
    m_exportCard = new QsoStatisticsCard(QsoStatisticsCard::Kind::Export, this);
    // Placed far off-screen and hidden; adjustSize still gives it the size that the export capture
    // later reads.
    m_exportCard->move(-10000, 0);
    m_exportCard->hide();
    m_exportCard->adjustSize();
    return m_exportCard;
}

// ----- rebuild -----

void HomePage2::rebuild() {
    // Runs at the end of build and on every pagesRebuild, re-reading every theme colour each time.
    const QColor text = ThemeColors::textColor();
    textStyle(20, QFont::Bold, text).applyTo(m_title);
    for (QLabel* l : std::as_const(m_captions))
        textStyle(13, QFont::DemiBold, ThemeColors::mutedTextColor()).applyTo(l);
    for (QLabel* l : std::as_const(m_required))
        textStyle(12, QFont::Normal, ThemeColors::errorTextColor()).applyTo(l);
    for (FieldFrame* f : std::as_const(m_frames))
        f->applyTheme();
    const QColor icon = ThemeColors::infoIconColor();
    const std::pair<QToolButton*, QsoGlyphs::Glyph> icons[] = {
        {m_clearCallsignAndGrid, QsoGlyphs::Glyph::Clear},
        {m_fillDateTime, QsoGlyphs::Glyph::Clock},
        {m_fillDefaults, QsoGlyphs::Glyph::Preset}};
    // Each glyph is rendered at its button's device pixel ratio, so it stays sharp on high-density
    // screens.
    for (const auto& [button, glyph] : icons)
        IconCache::setIcon(button,
                           QsoGlyphs::icon(glyph, icon, kIconSize, button->devicePixelRatioF()));
    m_add->setStyleSheet(StyleSheets::button(QColor(MaterialColors::blue), Qt::white));
    // One outlined style, chosen by isDarkMode, is shared by View LIST and Clear.
    const QString outlined =
        StyleSheets::button(isDarkMode ? QColor(0xFF1E3A5A) : QColor(255, 255, 255, 200),
                            isDarkMode ? QColor(0xFFE3F2FD) : QColor(0xFF0D47A1));
    m_viewList->setStyleSheet(outlined);
    m_clear->setStyleSheet(outlined);
    m_formPanel->update();
    m_card->applyTheme();
    m_exportCard->applyTheme();
    // Resized again after restyling, so the export card's size follows its themed contents.
    m_exportCard->adjustSize();
    m_scroll->verticalScrollBar()->setStyleSheet(StyleSheets::scrollBar());
    const QColor popupGround = isDarkMode ? QColor(0xFF14283C) : QColor(Qt::white);
    m_completer->popup()->setStyleSheet(
        QStringLiteral("QListView { background: %1; color: %2; border: 1px solid %3; }"
                       " QListView::item { padding: 3px 8px; }"
                       " QListView::item:selected { background: %4; color: white; }")
            .arg(StyleSheets::rgba(popupGround), StyleSheets::rgba(text),
                 StyleSheets::rgba(ThemeColors::dialogBorderColor()),
                 StyleSheets::rgba(QColor(MaterialColors::blue))));
    // The frame exists only in edit mode.
    if (m_frame)
        m_frame->applyTheme(QString());
    applyButtonState();
    update();
}

// ----- form -----

QsoFormTexts HomePage2::texts() const {
    // Field order matches the member order of QsoFormTexts, which aggregate initialisation relies
    // on.
    return {_callsignController->text(), _gridController->text(),      _dateController->text(),
            _timeController->text(),     _satelliteController->text(), _modeController->text(),
            _txBandController->text(),   _txFreqController->text(),    _rxBandController->text(),
            _rxFreqController->text()};
}

// Each setText emits textChanged; called from build before the connections exist, it leaves
// _allFieldsFilled unchanged.
void HomePage2::setTexts(const QsoFormTexts& t) {
    const QString values[kFieldCount] = {t.callsign, t.grid,   t.date,   t.time,   t.satellite,
                                         t.mode,     t.txBand, t.txFreq, t.rxBand, t.rxFreq};
    for (int i = 0; i < kFieldCount; ++i)
        m_fields[i]->setText(values[i]);
}

// After a save, refilling the fields makes _allFieldsFilled true but Add stays disabled until
// Clear or Clear Callsign and Grid resets _isSaved.
void HomePage2::applyButtonState() {
    m_add->setEnabled(_allFieldsFilled && !_isSaved);
}

void HomePage2::_checkAllFieldsFilled() {
    _allFieldsFilled = NewQsoFormRules::allFieldsFilled(texts());
    applyButtonState();
}

// Checks every field without stopping at the first empty one, so every required message is shown
// or hidden in one pass; a field holding only spaces counts as filled.
bool HomePage2::validateForm() {
    bool valid = true;
    for (int i = 0; i < kFieldCount; ++i) {
        const bool empty = m_fields[i]->text().isEmpty();
        m_required[i]->setVisible(empty);
        // The message is the field's description too, so a screen reader tells it.
        m_fields[i]->setAccessibleDescription(empty ? kRequired : QString());
        valid = valid && !empty;
    }
    return valid;
}

// Reads the default callsign and grid first, so a failure there stops before anything is written;
// then either saves a new record or updates the edited one.
void HomePage2::_addToQsoList() {
    if (!validateForm())
        return;
    QString callsign;
    QString grid;
    try {
        callsign = SettingsManager::_instance().getDefaultCallsign();
        grid = SettingsManager::_instance().getDefaultGridLocation();
    } catch (const PreferencesError& error) {
        // Nothing is saved and nothing is said, as with any unreadable default.
        qCWarning(lcQso) << "new QSO: the default callsign or grid cannot be read:" << error.what();
        return;
    }
    QsoStorageManager* storage = QsoStorageManager::_instance();
    const QsoFormTexts typed = texts();
    if (!m_existingRecord) {
        const QsoSaveResult result = storage->saveQso(
            NewQsoFormRules::newRecord(typed, callsign, grid, QsoTimestamp::now()));
        if (!result.ok) {
            _showSnackBar(QStringLiteral("Error saving QSO"));
            return;
        }
        // Marks the form saved, so Add is disabled and repeated clicks cannot save the same
        // contact twice.
        _isSaved = true;
        applyButtonState();
        // The reload is queued and runs after this handler returns, once the message has been
        // shown.
        QTimer::singleShot(0, this, [this] { _loadStatistics(); });
        _showSnackBar(QStringLiteral("QSO added successfully!"));
        // A non-empty path means the storage layer set a log file aside, and the dialog tells the
        // user where.
        if (!result.setAsidePath.isEmpty())
            QsoLogMovedDialog::showFor(this, result.setAsidePath);
        return;
    }
    // The record must still stand where the list found it: a log changed meanwhile (the list
    // can be opened from here) never has another contact replaced.
    const QsoRecord updated =
        NewQsoFormRules::updatedRecord(*m_existingRecord, typed, callsign, grid);
    if (!storage->updateQso(m_editIndex, updated, *m_existingRecord)) {
        _showSnackBar(QStringLiteral("Error updating QSO"));
        return;
    }
    _isSaved = true;
    applyButtonState();
    QTimer::singleShot(0, this, [this] { _loadStatistics(); });
    _showSnackBar(QStringLiteral("QSO updated successfully!"));
    // The page pops itself after a second, but only while it is still the current route; the timer
    // is tied to the page, so it never fires after the page is destroyed.
    QTimer::singleShot(kCloseAfterUpdateMs, this, [this] {
        Navigator* nav = Navigator::instance();
        if (nav && nav->currentRoute() == this)
            nav->pop();
    });
}

// The message is shown whether or not defaults were found; when none are, the five fields keep
// their texts and the satellite field is never changed.
void HomePage2::_fillSatelliteDefaults() {
    const SatelliteDefaultsFill fill =
        NewQsoFormRules::satelliteDefaultsFor(_satelliteController->text());
    if (const auto& d = fill.defaults) {
        _modeController->setText(d->mode);
        _txBandController->setText(d->txBand);
        _txFreqController->setText(d->txFreq);
        _rxBandController->setText(d->rxBand);
        _rxFreqController->setText(d->rxFreq);
    }
    _showSnackBar(fill.message);
}

// One clock reading feeds both texts, so date and time cannot come from either side of midnight.
void HomePage2::_fillCurrentDateTime() {
    const QDateTime now = Clock::nowUtc();
    _dateController->setText(NewQsoFormRules::utcDateText(now));
    _timeController->setText(NewQsoFormRules::utcTimeText(now));
}

// Clearing emits textChanged, which sets _allFieldsFilled to false; resetting _isSaved lets Add
// enable once the form is filled again.
void HomePage2::_clearData() {
    for (QLineEdit* f : std::as_const(m_fields))
        f->clear();
    _isSaved = false;
    applyButtonState();
}

// Keeps the other eight fields, so the next contact on the same pass needs only callsign and grid;
// _isSaved is reset for that contact.
void HomePage2::_clearCallsignAndGrid() {
    _callsignController->clear();
    _gridController->clear();
    _isSaved = false;
    applyButtonState();
}

// Without a navigator nothing opens; otherwise the list page is created and pushed.
void HomePage2::_viewQsoList() {
    Navigator* nav = Navigator::instance();
    if (!nav)
        return;
    auto* list = new MyQsoListPage;
    // The list may change the log; the figures follow when it closes.
    connect(list, &QObject::destroyed, this, [this] { _loadStatistics(); });
    nav->push(list);
}

void HomePage2::_showSnackBar(const QString& text) {
    SnackBar::showMessage(this, text, kMessageDurationMs);
}

// ----- statistics -----

void HomePage2::_loadStatistics(std::optional<int> year) {
    // Reads the whole log on every call.
    m_statistics.load(QsoStorageManager::_instance()->loadQsos(), year);
    showStatistics();
    emit statisticsLoaded();
}

// The export card always receives the statistics; only the page card is told whether an export is
// running.
void HomePage2::showStatistics() {
    m_card->setStatistics(m_statistics, _isExporting);
    m_card->setVisible(m_statistics._statisticsLoaded);
    m_exportCard->setStatistics(m_statistics);
}

// Returns nullptr while an export runs; otherwise the runner, whose finished signal clears the
// flag again.
ExportRunner* HomePage2::_exportStatisticsAsImage() {
    if (_isExporting)
        return nullptr;
    _isExporting = true;
    // Redraws the page card in its exporting state before the run starts.
    showStatistics();

    ExportRunner::Parameters p;
    p.settleDelayMs = kExportSettleDelayMs;
    p.verify = false;
    p.shareText = QStringLiteral("My QSO Statistics");
    p.anchor = true;
    // The page's rectangle in window coordinates; skipped while the page has no size yet.
    if (!size().isEmpty())
        p.anchorAtStart = QRect(mapTo(window(), QPoint(0, 0)), size());
    p.successMessage = QStringLiteral("Statistics shared successfully!");
    p.dismissedMessage = QStringLiteral("Share cancelled");
    // The error text is ignored; the message is the same whatever the reason.
    p.unavailableMessage = [](const QString&) {
        return QStringLiteral("Statistics image saved to device");
    };
    p.failureMessage = [](const QString& error) {
        return QStringLiteral("Export failed: ") + error;
    };
    // The written image stays after a failure.
    p.deleteOnFailure = false;

    ExportRunner::File file;
    file.name = &HomePage2::exportFileName;
    // Guarded pointer, so the writer can tell whether the card still exists when it finally runs.
    QPointer<QsoStatisticsCard> card(m_exportCard);
    file.writer = [card](QIODevice* out, QObject* run, ExportRunner::Done done) {
        if (!card)
            return done(BandedPngCapture::renderContextError);
        // Layout is activated and size adjusted immediately before the capture, so it reads the
        // card's current size.
        if (card->layout())
            card->layout()->activate();
        card->adjustSize();
        auto* capture = new BandedPngCapture(
            card->size(), kExportPixelRatio,
            [card](QPainter& painter, const QRectF& band) {
                // The whole card each time: the band's image clips it, while a source region
                // would be taken in unscaled device pixels and cut every band after the first.
                Q_UNUSED(band);
                if (card)
                    card->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
            },
            true, run);
        // When the capture finishes, it is deleted later and its error string, empty or not, is
        // handed to done.
        QObject::connect(capture, &BandedPngCapture::finished, run,
                         [capture, done](const QString& error) {
                             capture->deleteLater();
                             done(error);
                         });
        capture->start(out);
    };
    p.files << file;

    // Every message from the runner is shown as a snack bar on this page.
    ExportRunner* runner =
        ExportRunner::start(this, std::move(p), [this](const QString& m) { _showSnackBar(m); });
    // Whatever the outcome, the flag is cleared, the page card redrawn and exportFinished emitted.
    connect(runner, &ExportRunner::finished, this, [this] {
        _isExporting = false;
        showStatistics();
        emit exportFinished();
    });
    return runner;
}
