/*
 * Shows the settings form, in a scroll area stacked with a loading view, and loads, saves and
 * resets it. The page's own members hold the state: check boxes, steppers and satellite ticks
 * write into them through pointers-to-members or indices, and applyState() pushes every member
 * back into the widgets with signals blocked. applyTheme() restyles; rebuild() runs both and also
 * follows pagesRebuild. Loading reads the preferences at once and the API key later from the
 * credential store under a deadline; while _isLoading the loading view shows and the action
 * buttons are off. A save or reset stores the rows, then fires the four settings notifiers.
 */
#include "app/settings/settings_page.h"
#include "app/theme/icon_cache.h"

#include "app/alerts/notification_service.h"
#include "app/alerts/notification_settings_manager.h"
#include "app/log_categories.h"
#include "app/settings/api_key_store.h"
#include "app/settings/grid_hunters_notifier.h"
#include "app/settings/location_settings_notifier.h"
#include "app/settings/satellite_settings_notifier.h"
#include "passes/notification_list_page.h"
#include "app/shell/secondary_page_frame.h"
#include "app/theme/background.h"
#include "app/theme/font_constants.h"
#include "app/theme/style_sheets.h"
#include "app/theme/theme_colors.h"
#include "app/theme/theme_notifier.h"
#include "app/widgets/field_frame.h"
#include "app/widgets/section_panel.h"
#include "app/widgets/stepper_row.h"

#include "platform/busy_indicator.h"
#include "platform/call_once_with_deadline.h"
#include "platform/credential_store.h"
#include "platform/navigator.h"
#include "platform/preferences.h"
#include "platform/rebuild_notifier.h"
#include "platform/see_through.h"
#include "platform/snack_bar.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The credential store's deadline in milliseconds, shared by every page in this file and changed
// only through setCredentialTimeoutMs.
int g_credentialTimeoutMs = SettingsPage::kDefaultCredentialTimeoutMs;

// The widest the form column grows; spare width beyond it goes to the margins beside it.
constexpr int kContentMaxWidth = 780;

// The reset's error when pending alerts could not be cancelled before the store was emptied.
const char* kResetCancelFailed = "The scheduled alerts could not be cancelled";

TextStyle textStyle(int pixelSize, QFont::Weight weight, const QColor& colour) {
    return FontConstants::rez_GlobalFontStyle().withSize(pixelSize).withWeight(weight).withColor(
        colour);
}

QLabel* makeText(const QString& text, bool wrap = true) {
    auto* l = new QLabel(text);
    l->setWordWrap(wrap);
    return l;
}

} // namespace

// ----- SettingsPage -----

void SettingsPage::setCredentialTimeoutMs(int ms) {
    // Zero or a negative value restores the default: setCredentialTimeoutMs(0) gives
    // kDefaultCredentialTimeoutMs.
    g_credentialTimeoutMs = ms > 0 ? ms : kDefaultCredentialTimeoutMs;
}

QColor SettingsPage::_getSatelliteLabelColor(const QString& name) {
    return SatelliteCheckBox::labelColor(name);
}

SettingsPage::SettingsPage(QWidget* parent)
    : QWidget(parent), _callsignController(new QLineEdit), _gridController(new QLineEdit),
      _emailController(new QLineEdit), _apiKeyController(new QLineEdit),
      _notificationSettings(NotificationSettingsManager::_instance()) {
    setObjectName("SettingsPage");
    // The satellite list and its order come from a default SettingsValues; that order fixes the
    // box indices that SatelliteColumns::ticked and applyState use.
    _satelliteEnabled = SettingsValues().satelliteEnabled;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* ground = new Background(nullptr, this);
    m_stack = new QStackedWidget;
    ground->setChild(m_stack);
    outer->addWidget(ground);

    // Loading view, as the pushed pages have it.
    m_loadingView = new QWidget;
    // Builds the spinner and label inside m_loadingView and hands the label back through
    // m_loadingText.
    m_loadingIndicator = SecondaryPageFrame::buildLoadingView(
        m_loadingView, 44, "Loading settings...", &m_loadingText);
    // In m_texts, so the 14-pixel loop in applyTheme styles it first; applyTheme then sets it to
    // 16.
    m_texts << m_loadingText;
    m_stack->addWidget(m_loadingView);

    // The form.
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a Tab stop of its own: it shows no focus, and it scrolls to whatever Tab reaches.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(16, 16, 16, 24);
    auto* formWidget = new QWidget;
    // Once the form reaches kContentMaxWidth, the two zero-factor stretches share the spare width,
    // which keeps the form centred.
    formWidget->setMaximumWidth(kContentMaxWidth);
    centring->addStretch(0);
    centring->addWidget(formWidget, 1);
    centring->addStretch(0);
    auto* form = new QVBoxLayout(formWidget);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(18);

    // Panel 1: default values.
    {
        m_gridInfo =
            makeInfoButton("Grid Location Format", &SettingsPage::_showGridLocationInfoDialog);
        m_apiInfo = makeInfoButton("API Key Information", &SettingsPage::_showApiInfoDialog);
        // The key is masked as typed and cut at kApiKeyFieldLimit characters.
        _apiKeyController->setEchoMode(QLineEdit::Password);
        _apiKeyController->setMaxLength(kApiKeyFieldLimit);
        // Only email and the API key get an error label under the field; the grid and key fields
        // carry an info button to the right.
        const QList<QWidget*> rows = {
            _buildTextFormField(_callsignController, "Callsign", "e.g. QX7ZRV",
                                Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText, nullptr),
            _buildTextFormField(_gridController, "Default Grid Location",
                                "e.g. LL93eo33 or 40.7128,-74.0060", Qt::ImhNoPredictiveText,
                                nullptr, m_gridInfo),
            _buildTextFormField(_emailController, "Email Address", "e.g. qx7zrv@example.com",
                                Qt::ImhEmailCharactersOnly, &m_emailError),
            _buildTextFormField(_apiKeyController, "N2YO API Key is Required (Even for the ISS)",
                                "e.g. ABCDEF-123456-GHIJKL-7890",
                                Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText,
                                &m_apiKeyError, m_apiInfo)};
        form->addWidget(_buildSection("Default Values", rows));
    }
    // Set apart from the captions: the key field's spoken name is shorter than its caption.
    _callsignController->setAccessibleName("Callsign");
    _gridController->setAccessibleName("Default Grid Location");
    _emailController->setAccessibleName("Email Address");
    _apiKeyController->setAccessibleName("N2YO API Key");

    // Panel 2: satellite selection.
    m_angleRow = buildStepper(true);
    // The angle row is built first because it is passed in as the section's last child;
    // buildStepper also makes its info button.
    form->addWidget(
        _buildSection("Satellite Selection", {buildLegend(), _buildQuickActions(),
                                              _buildSatelliteCheckboxes(), m_angleRow}));

    // Panel 3: advanced settings.
    {
        // makeCheckBox's lambda was connected first, so on a toggle Qt runs it first, writing
        // _darkMode and calling applyState, before onDarkModeToggled rebuilds the window.
        m_darkModeBox = makeCheckBox("Skelvor Dark Mode", &SettingsPage::_darkMode);
        connect(m_darkModeBox, &QCheckBox::toggled, this, &SettingsPage::onDarkModeToggled);
        form->addWidget(
            _buildSection("Advanced Settings", {m_darkModeBox, _buildNotificationSettings(),
                                                _buildGridHuntersSettings()}));
    }

    form->addWidget(buildButtonRow());
    form->addStretch(1);
    m_scroll->setWidget(content);
    // The page's gradient shows through the form.
    makeSeeThrough(m_scroll);
    m_stack->addWidget(m_scroll);

    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this,
            &SettingsPage::rebuild);

    // Styles every widget before any value shows; m_constructing is set around the load so that
    // its messages wait for the page to be in a window.
    rebuild();
    m_constructing = true;
    _loadSettings();
    m_constructing = false;
}

SettingsPage::~SettingsPage() {
    // A dialog still alive is deleted on a later pass of the event loop rather than at once.
    if (m_dialog)
        m_dialog->deleteLater();
}

QWidget* SettingsPage::currentView() const {
    return m_stack->currentWidget();
}

// A linear search over the list; a name not in it reads as false.
bool SettingsPage::satelliteEnabled(const QString& name) const {
    for (const auto& [n, on] : _satelliteEnabled)
        if (n == name)
            return on;
    return false;
}

// ----- builders -----

QWidget* SettingsPage::_buildSection(const QString& title, const QList<QWidget*>& children) {
    // The border is the dialog border colour made translucent: alpha 0.6 in dark mode, 0.8 in
    // light.
    auto* panel = new SectionPanel(&ThemeColors::panelBackgroundColor, [] {
        QColor border = ThemeColors::dialogBorderColor();
        border.setAlphaF(isDarkMode ? 0.6 : 0.8);
        return border;
    });
    panel->setHeaderBar(44, &ThemeColors::panelHeaderColor);
    m_panels << panel;
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 16);
    col->setSpacing(12);
    auto* header = makeText(title, false);
    header->setContentsMargins(16, 0, 16, 0);
    // Exactly the 44-pixel header bar's height, so the title sits on the bar.
    header->setFixedHeight(44);
    header->setAccessibleName(title);
    m_headers << header;
    col->addWidget(header);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(16, 4, 16, 0);
    inner->setSpacing(12);
    for (QWidget* child : children)
        inner->addWidget(child);
    col->addLayout(inner);
    return panel;
}

QWidget* SettingsPage::_buildTextFormField(QLineEdit* field, const QString& label,
                                           const QString& hint, Qt::InputMethodHints keyboard,
                                           QLabel** errorLabel, QWidget* trailing) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto* caption = makeText(label);
    // As buddy, the caption is tied to its field: a mnemonic in the caption moves the focus there.
    caption->setBuddy(field);
    m_fieldLabels << caption;
    col->addWidget(caption);
    field->setPlaceholderText(hint);
    field->setInputMethodHints(keyboard);
    field->setClearButtonEnabled(false);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    auto* frame = new FieldFrame(field);
    m_fieldFrames << frame;
    line->addWidget(frame, 1);
    if (trailing)
        line->addWidget(trailing);
    col->addLayout(line);
    // The error label starts hidden and empty; showFieldMessage fills and shows it. Fields given
    // no out-pointer get none.
    if (errorLabel) {
        auto* error = makeText(QString());
        error->setVisible(false);
        error->setAccessibleName(label + " error");
        col->addWidget(error);
        *errorLabel = error;
    }
    return box;
}

QToolButton* SettingsPage::makeInfoButton(const QString& tooltip, void (SettingsPage::*open)()) {
    auto* b = new QToolButton;
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setAutoRaise(true);
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(36, 36);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(StyleSheets::iconButton());
    // Clicking calls the member function passed as open on this page.
    connect(b, &QToolButton::clicked, this, open);
    m_infoButtons << b;
    return b;
}

ThemedCheckBox* SettingsPage::makeCheckBox(const QString& text, bool SettingsPage::*member) {
    auto* box = new ThemedCheckBox(text);
    // The pair lets applyState and applyTheme reach each box and the bool it mirrors.
    m_boxes.append({box, member});
    // The value, not the click: a screen reader's or voice control's toggle has no click.
    connect(box, &QCheckBox::toggled, this, [this, member](bool checked) {
        // applyState then re-sets every box with signals blocked, so this lambda is not entered
        // again.
        this->*member = checked;
        applyState();
    });
    return box;
}

QWidget* SettingsPage::buildLegend() {
    m_legend = new SatelliteLegend;
    return m_legend;
}

QWidget* SettingsPage::_buildQuickActions() {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    m_selectAll = new QPushButton("Select All");
    m_selectNone = new QPushButton("Select None");
    for (auto* b : {m_selectAll, m_selectNone}) {
        b->setAccessibleName(b->text());
        b->setCursor(Qt::PointingHandCursor);
        m_actionButtons << b;
        l->addWidget(b, 1);
    }
    // Select All and Select None change only the members; applyState then ticks every box to
    // match.
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        for (auto& entry : _satelliteEnabled)
            entry.second = true;
        applyState();
    });
    connect(m_selectNone, &QPushButton::clicked, this, [this] {
        for (auto& entry : _satelliteEnabled)
            entry.second = false;
        applyState();
    });
    return row;
}

QWidget* SettingsPage::_buildSatelliteCheckboxes() {
    QStringList names;
    for (const auto& entry : std::as_const(_satelliteEnabled))
        names << entry.first;
    // The boxes are built in _satelliteEnabled's order, so box i is entry i.
    m_satellites = new SatelliteColumns(names);
    connect(m_satellites, &SatelliteColumns::ticked, this, [this](int i, bool checked) {
        // Indexes straight into the list: the index from ticked is the entry's position.
        _satelliteEnabled[i].second = checked;
        applyState();
    });
    return m_satellites;
}

StepperRow* SettingsPage::buildStepper(bool angle) {
    using V = SettingsValues;
    StepperRow* row;
    if (angle) {
        m_minAngleInfo =
            makeInfoButton("Pass Angle Information", &SettingsPage::_showMinAngleInfoDialog);
        // Bounds come from SettingsValues; the texts give the row's label, unit and the spoken
        // names of the row and its two buttons.
        row = new StepperRow({V::kMinAngle, V::kMaxAngle, 10, "Minimum Pass Angle: ", "°",
                              "Minimum Pass Angle", "Lower the minimum pass angle",
                              "Raise the minimum pass angle"},
                             m_minAngleInfo);
        row->layout()->setContentsMargins(0, 4, 0, 0);
    } else {
        m_minutesInfo =
            makeInfoButton("Alert Timing Information", &SettingsPage::_showMinutesBeforeInfoDialog);
        row = new StepperRow({V::kMinMinutes, V::kMaxMinutes, 15,
                              "Alert Minutes Before Pass: ", " min", "Alert Minutes Before Pass",
                              "Fewer alert minutes before the pass",
                              "More alert minutes before the pass"},
                             m_minutesInfo);
    }
    // One pointer-to-member picks the field, so the same lambda serves both steppers.
    double SettingsPage::*member =
        angle ? &SettingsPage::_minPassAngle : &SettingsPage::_minutesBefore;
    connect(row, &StepperRow::edited, this, [this, member](double value) {
        this->*member = value;
        applyState();
    });
    return row;
}

QWidget* SettingsPage::_buildNotificationSettings() {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    m_notificationsBox =
        makeCheckBox("Enable Pass Notifications", &SettingsPage::_notificationsEnabled);
    col->addWidget(m_notificationsBox);
    m_notificationDetails = new QWidget;
    auto* details = new QVBoxLayout(m_notificationDetails);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(8);
    m_minutesRow = buildStepper(false);
    details->addWidget(m_minutesRow);
    m_soundBox = makeCheckBox("Sound Notification", &SettingsPage::_soundEnabled);
    m_vibrationBox = makeCheckBox("Vibration Notification", &SettingsPage::_vibrationEnabled);
    details->addWidget(m_soundBox);
    details->addWidget(m_vibrationBox);
    m_viewNotifications = new QPushButton("View Scheduled Notifications");
    m_viewNotifications->setAccessibleName("View Scheduled Notifications");
    m_viewNotifications->setCursor(Qt::PointingHandCursor);
    connect(m_viewNotifications, &QPushButton::clicked, this, &SettingsPage::pushNotificationList);
    details->addWidget(m_viewNotifications);
    col->addWidget(m_notificationDetails);
    return box;
}

QWidget* SettingsPage::_buildGridHuntersSettings() {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    m_gridHuntingBox = makeCheckBox("Enable Grid Hunting", &SettingsPage::_gridHuntingEnabled);
    // Connected after makeCheckBox's lambda, so _gridHuntingEnabled is already false here.
    // Unticking clears the three map options; ticking again does not bring them back.
    connect(m_gridHuntingBox, &QCheckBox::toggled, this, [this](bool checked) {
        if (!checked) {
            _placeWorkedGrids = false;
            _placeCoverageCircles = false;
            _placeGridLines = false;
            applyState();
        }
    });
    col->addWidget(m_gridHuntingBox);
    m_gridHunterOptions = new QWidget;
    auto* options = new QVBoxLayout(m_gridHunterOptions);
    // The options are indented 28 pixels under their parent box.
    options->setContentsMargins(28, 0, 0, 0);
    options->setSpacing(6);
    m_workedGridsBox =
        makeCheckBox("Place Worked Grids on the Map", &SettingsPage::_placeWorkedGrids);
    m_coverageCirclesBox = makeCheckBox("Place Coverage Circles (6000km & 7000km)",
                                        &SettingsPage::_placeCoverageCircles);
    m_gridLinesBox = makeCheckBox("Place Grid Lines on the Map", &SettingsPage::_placeGridLines);
    for (auto* b : {m_workedGridsBox, m_coverageCirclesBox, m_gridLinesBox})
        options->addWidget(b);
    col->addWidget(m_gridHunterOptions);
    return box;
}

QWidget* SettingsPage::buildButtonRow() {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(14);
    m_save = new QPushButton("Save Settings");
    m_reset = new QPushButton("Reset to Defaults?");
    for (auto* b : {m_save, m_reset}) {
        b->setAccessibleName(b->text());
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(44);
        l->addWidget(b, 1);
    }
    // Both slots return at once while _isLoading.
    connect(m_save, &QPushButton::clicked, this, &SettingsPage::_saveSettings);
    connect(m_reset, &QPushButton::clicked, this, &SettingsPage::_resetToDefaults);
    return row;
}

// ----- rebuild -----

void SettingsPage::rebuild() {
    // The theme first, then the values, so the widgets show the state in the current style.
    applyTheme();
    applyState();
}

void SettingsPage::applyTheme() {
    const QColor text = ThemeColors::textColor();
    for (auto* l : std::as_const(m_texts))
        textStyle(14, QFont::Normal, text).applyTo(l);
    // Comes after the m_texts loop, which also holds this label, so its size ends at 16.
    textStyle(16, QFont::Normal, text).applyTo(m_loadingText);
    m_loadingIndicator->setColor(ThemeColors::accentColor());
    for (auto* l : std::as_const(m_headers))
        textStyle(16, QFont::Bold, ThemeColors::headerTextColor()).applyTo(l);
    for (auto* l : std::as_const(m_fieldLabels))
        textStyle(13, QFont::DemiBold, ThemeColors::mutedTextColor()).applyTo(l);
    for (auto* frame : std::as_const(m_fieldFrames))
        frame->applyTheme();
    for (auto* l : {m_emailError, m_apiKeyError})
        textStyle(12, QFont::Normal, ThemeColors::errorTextColor()).applyTo(l);
    const QColor infoColour = ThemeColors::infoIconColor();
    for (auto* b : std::as_const(m_infoButtons)) {
        const qreal ratio = b->devicePixelRatioF();
        // The cache key holds the colour's rgba and the pixel ratio, so ratios of 1.5 and 2 each
        // get their own icon, and a new scheme colour builds a new one.
        IconCache::setIcon(
            b, IconCache::icon(QStringLiteral("info/%1/%2").arg(infoColour.rgba()).arg(ratio),
                               [infoColour, ratio] {
                                   return QIcon(InfoDialog::iconPixmap(InfoDialog::Icon::Info, 24,
                                                                       infoColour, ratio));
                               }));
    }
    m_angleRow->applyTheme();
    m_minutesRow->applyTheme();
    // The outlined style: a dark blue fill in dark mode, white at alpha 200 of 255 in light.
    const QString outlined =
        StyleSheets::button(isDarkMode ? QColor(0xFF1E3A5A) : QColor(255, 255, 255, 200),
                            isDarkMode ? QColor(0xFFE3F2FD) : QColor(0xFF0D47A1));
    for (auto* b : std::as_const(m_actionButtons))
        b->setStyleSheet(outlined);
    m_viewNotifications->setStyleSheet(outlined);
    m_save->setStyleSheet(StyleSheets::button(QColor(MaterialColors::blue), Qt::white));
    m_reset->setStyleSheet(
        StyleSheets::button(isDarkMode ? QColor(0xFF8B2E2E) : QColor(0xFFE53935), Qt::white));
    m_legend->applyTheme();
    QFont boxFont = FontConstants::rez_GlobalFontStyle().font;
    boxFont.setPixelSize(14);
    boxFont.setWeight(QFont::Normal);
    // Every box made by makeCheckBox takes the page font at 14 pixels and the text colour.
    for (auto& [box, member] : m_boxes) {
        box->setFont(boxFont);
        box->setTextColor(text);
    }
    m_satellites->restyle();
    for (auto* p : std::as_const(m_panels))
        p->update();
    m_scroll->verticalScrollBar()->setStyleSheet(StyleSheets::scrollBar());
    update();
}

void SettingsPage::applyState() {
    for (auto& [box, member] : m_boxes) {
        // Without the blocker, setChecked would emit toggled, re-entering the member lambdas,
        // onDarkModeToggled and the grid hunting lambda.
        const QSignalBlocker block(box);
        box->setChecked(this->*member);
    }
    // Entry i goes to box i, matching the order in which the boxes were built.
    for (int i = 0; i < _satelliteEnabled.size(); ++i)
        m_satellites->setTicked(i, _satelliteEnabled[i].second);
    m_angleRow->setValue(_minPassAngle);
    m_minutesRow->setValue(_minutesBefore);
    // Both sections follow the boxes as they stand now, saved or not.
    m_notificationDetails->setVisible(_notificationsEnabled);
    m_gridHunterOptions->setVisible(_gridHuntingEnabled);
    // Off while loading or saving; _saveSettings and _resetToDefaults also check _isLoading.
    for (auto* b : {m_selectAll, m_selectNone, m_save, m_reset})
        b->setEnabled(!_isLoading);
}

// ----- loading view, messages, dialogs -----

void SettingsPage::setLoading(bool loading) {
    _isLoading = loading;
    if (loading) {
        QWidget* focus = QApplication::focusWidget();
        // Focus is kept only when it lies in the form: switching the stack hides the form and the
        // focused widget with it, so the focus is handed back once loading ends, if the page is
        // visible.
        m_focusBeforeLoading = (focus && m_scroll->isAncestorOf(focus)) ? focus : nullptr;
        m_stack->setCurrentWidget(m_loadingView);
    } else {
        m_stack->setCurrentWidget(m_scroll);
        if (m_focusBeforeLoading && isVisible())
            m_focusBeforeLoading->setFocus();
        m_focusBeforeLoading = nullptr;
    }
    applyState();
}

void SettingsPage::showMessage(const QString& text) {
    if (m_constructing) {
        // The page is not in its window yet: the message follows once it is.
        QTimer::singleShot(0, this, [this, text] { showMessage(text); });
        return;
    }
    // Shown for kMessageDurationMs over this page.
    SnackBar::showMessage(this, text, kMessageDurationMs);
}

void SettingsPage::showDialog(SettingsDialog* dialog) {
    // m_dialog tracks the last dialog for the destructor. A Navigator opens it; without one the
    // dialog deletes itself on close and opens directly.
    m_dialog = dialog;
    if (auto* nav = Navigator::instance()) {
        nav->openDialog(dialog);
    } else {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
}

void SettingsPage::_showGridLocationInfoDialog() {
    // Parented to the page's window, so SettingsDialog::showEvent centres it over the whole
    // application window.
    showDialog(InfoDialog::gridLocationFormat(window()));
}

void SettingsPage::_showApiInfoDialog() {
    showDialog(InfoDialog::apiKeyInformation(window()));
}

void SettingsPage::_showMinAngleInfoDialog() {
    showDialog(InfoDialog::minPassAngle(window()));
}

void SettingsPage::_showMinutesBeforeInfoDialog() {
    showDialog(InfoDialog::alertTiming(window()));
}

void SettingsPage::_showConfirmDialog(ConfirmCallback done) {
    auto* dialog = new ResetConfirmDialog(window());
    QPushButton* cancel = dialog->cancelButton();
    QPushButton* confirm = dialog->confirmButton();

    constexpr int kYes = QDialog::Accepted; // Rejected (Esc, click outside) is no answer
    // 2 is neither Rejected (0) nor Accepted (1), so finished can tell Cancel from Esc or a click
    // outside.
    constexpr int kNo = 2;
    // Shared between the Confirm lambda that writes it and the finished lambda that reads it after
    // the dialog closes.
    auto error = std::make_shared<QString>();
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(kNo); });
    connect(confirm, &QPushButton::clicked, dialog, [dialog, error] {
        // Alerts already handed to the scheduler would fire with no stored record left to show
        // or cancel them, so they go before the store is emptied; their records go with it.
        using Records = NotificationService::Records;
        if (!NotificationService::_instance().cancelAllNotifications(Records::Keep)) {
            *error = QString::fromLatin1(kResetCancelFailed);
        } else {
            // A failing clear is caught here and travels to the page as the error text.
            try {
                Preferences::instance()->clear();
            } catch (const PreferencesError& e) {
                *error = e.message();
            }
        }
        // Finishes with kYes even after a failure; the error, empty or not, goes with the answer.
        dialog->done(kYes);
    });
    // Runs for done() and reject() alike: kYes gives true with the error, kNo gives false,
    // anything else (Rejected) gives no answer.
    connect(dialog, &QDialog::finished, this, [done, error](int result) {
        if (result == kYes)
            done(true, *error);
        else if (result == kNo)
            done(false, QString());
        else
            done(std::nullopt, QString());
    });
    showDialog(dialog);
}

void SettingsPage::pushNotificationList() {
    // Without a Navigator the button does nothing.
    if (auto* nav = Navigator::instance())
        nav->push(new NotificationListPage);
}

void SettingsPage::onDarkModeToggled(bool checked) {
    _darkMode = checked;
    // The global scheme flag changes at once, so the whole window previews the choice.
    isDarkMode = checked;
    // Not stored: only "Save Settings" keeps the choice.
    RebuildNotifier::instance()->forceRebuildWindow();
}

bool SettingsPage::validateForm() {
    // Both fields are checked every time, so both messages are refreshed; the form is valid only
    // when neither check returns a message.
    const auto emailMessage = _validateEmail(_emailController->text());
    const auto keyMessage = _validateApiKey(_apiKeyController->text());
    showFieldMessage(_emailController, m_emailError, emailMessage.value_or(QString()));
    showFieldMessage(_apiKeyController, m_apiKeyError, keyMessage.value_or(QString()));
    return !emailMessage && !keyMessage;
}

void SettingsPage::showFieldMessage(QLineEdit* field, QLabel* label, const QString& message) {
    label->setText(message);
    // An empty message hides the label.
    label->setVisible(!message.isEmpty());
    // A screen reader reads the field, not the text drawn under it: the message is the field's
    // description, and the change is told so that it is read out.
    if (field->accessibleDescription() == message)
        return;
    // Only a changed message gets here, so repeating the same check does not read it out again.
    field->setAccessibleDescription(message);
    QAccessibleEvent event(field, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

// ----- credential store with a deadline -----

void SettingsPage::readApiKey(std::function<void(std::optional<QString>, QString)> done) {
    // The deadline's fallback answers with no key and the store's timeout text.
    ApiKeyStore::read(this, callOnceWithDeadline<std::optional<QString>, QString>(
                                this, g_credentialTimeoutMs, done, [done] {
                                    done(std::nullopt, KeychainCredentialStore::timeoutText());
                                }));
}

// On timeout the write answers with the store's timeout text as its error.
void SettingsPage::writeApiKey(const QString& key, std::function<void(QString)> done) {
    ApiKeyStore::write(key, this,
                       callOnceWithDeadline<QString>(this, g_credentialTimeoutMs, done, [done] {
                           done(KeychainCredentialStore::timeoutText());
                       }));
}

// ----- values -----

SettingsValues SettingsPage::values(bool forStore) const {
    SettingsValues v;
    // For the store the texts are trimmed; otherwise they are taken as typed, so loading keeps the
    // fields unchanged.
    const auto text = [forStore](const QLineEdit* field) {
        return forStore ? field->text().trimmed() : field->text();
    };
    v.email = text(_emailController);
    v.gridLocation = text(_gridController);
    // Stored callsigns are upper case: " qx7zrv " is stored as "QX7ZRV".
    v.callsign = forStore ? text(_callsignController).toUpper() : text(_callsignController);
    v.apiKey = text(_apiKeyController);
    v.minPassAngle = _minPassAngle;
    v.satelliteEnabled = _satelliteEnabled;
    v.notificationsEnabled = _notificationsEnabled;
    v.soundEnabled = _soundEnabled;
    v.vibrationEnabled = _vibrationEnabled;
    v.minutesBefore = _minutesBefore;
    v.gridHuntingEnabled = _gridHuntingEnabled;
    v.placeWorkedGrids = _placeWorkedGrids;
    v.placeCoverageCircles = _placeCoverageCircles;
    v.placeGridLines = _placeGridLines;
    v.darkMode = _darkMode;
    return v;
}

// The flags are always taken. The texts, angle, minutes and satellites only when texts is true;
// the API key never.
void SettingsPage::setValues(const SettingsValues& v, bool texts) {
    _notificationsEnabled = v.notificationsEnabled;
    _soundEnabled = v.soundEnabled;
    _vibrationEnabled = v.vibrationEnabled;
    _gridHuntingEnabled = v.gridHuntingEnabled;
    _placeWorkedGrids = v.placeWorkedGrids;
    _placeCoverageCircles = v.placeCoverageCircles;
    _placeGridLines = v.placeGridLines;
    _darkMode = v.darkMode;
    if (!texts)
        return;
    // The API key field is left as it is: finishLoad fills it from the credential store.
    _emailController->setText(v.email);
    _gridController->setText(v.gridLocation);
    _callsignController->setText(v.callsign);
    _minPassAngle = v.minPassAngle;
    _minutesBefore = v.minutesBefore;
    _satelliteEnabled = v.satelliteEnabled;
}

// ----- load -----

void SettingsPage::_loadSettings() {
    setLoading(true);
    // Unknown until the credential store answers; _saveSettings uses this to decide whether an
    // emptied key field may be written.
    m_apiKeyKnown = false;
    // Whatever was read before a failure shows; the rest keeps the page's values.
    SettingsValues v = values(false);
    QString failure;
    QList<SettingsValues::Unreadable> unreadable;
    // load reports how far it got; Loaded's stages compare in order, so each >= below means that
    // stage was read in full.
    const auto reached = v.load(&failure, &unreadable);
    using Loaded = SettingsValues::Loaded;
    // The texts, angle, minutes and satellites are taken only if the load got through Texts; the
    // flags always are, holding the page's values where unread.
    setValues(v, reached >= Loaded::Texts);
    // Once the flags are read, the global scheme follows the stored dark mode.
    if (reached >= Loaded::Flags)
        isDarkMode = _darkMode;
    if (reached < Loaded::Texts) {
        // A failure up to the texts ends the load here.
        if (reached == Loaded::Flags) {
            // Fields get whatever of the texts was read before the failure; the angle, minutes and
            // satellites keep the page's values.
            _emailController->setText(v.email);
            _gridController->setText(v.gridLocation);
            _callsignController->setText(v.callsign);
        }
        // Loading ends here without the key: m_apiKeyKnown stays false.
        setLoading(false);
        rebuild();
        showMessage(QStringLiteral("Error loading settings: ") + failure);
        return;
    }
    // Runs only after a load that reached Texts.
    resetUnreadable(v, unreadable);
    const QString notice = SettingsValues::unreadableMessage(unreadable);
    // The key comes from the credential store, which answers later. The preferences are all
    // read before it, so a locked keyring does not make the next save overwrite them with the
    // page's first values.
    readApiKey([this, failure, notice](std::optional<QString> key, QString error) {
        // A key error replaces the load failure in the message and leaves the field and
        // m_apiKeyKnown untouched; a timeout counts as such an error.
        finishLoad(key, error.isEmpty() ? failure : error, error.isEmpty(), notice);
    });
}

void SettingsPage::resetUnreadable(const SettingsValues& v,
                                   const QList<SettingsValues::Unreadable>& unreadable) {
    // The page shows the default of a value it could not read; the store gets that default too,
    // so the other readers of the row read it again, and a later save writes only what showed.
    QList<SettingsValues::Row> rows;
    // One warning per unreadable value, but each row is stored once even when several of its
    // values were unreadable.
    for (const auto& u : unreadable) {
        qCWarning(lcSettings) << "A stored setting of another type was reset:" << u.name;
        if (!rows.contains(u.row))
            rows << u.row;
    }
    for (SettingsValues::Row row : std::as_const(rows)) {
        try {
            // A failed store is only logged; the load goes on with the defaults shown.
            v.store(row, row);
        } catch (const PreferencesError& e) {
            qCWarning(lcSettings) << "A reset setting could not be stored:" << e.what();
        }
    }
}

void SettingsPage::finishLoad(std::optional<QString> key, const QString& error, bool keyRead,
                              const QString& notice) {
    if (keyRead) {
        // A store with no key empties the field; either way the field now matches the store.
        _apiKeyController->setText(key.value_or(QString()));
        m_apiKeyKnown = true;
    }
    setLoading(false);
    rebuild();
    QStringList messages;
    // The notice and an error are joined by a newline into one message.
    if (!notice.isEmpty())
        messages << notice;
    if (!error.isEmpty())
        messages << QStringLiteral("Error loading settings: ") + error;
    if (!messages.isEmpty())
        showMessage(messages.join('\n'));
}

// ----- save and reset -----

void SettingsPage::storeRows(const SettingsValues& v, bool writeKey,
                             SettingsValues::StoreDone done) {
    // Set only when the key is to be written.
    SettingsValues::KeyWriter keyWriter;
    if (writeKey)
        keyWriter = [this](const QString& key, std::function<void(QString)> next) {
            writeApiKey(key, [this, next](QString error) {
                // After a successful write the field counts as unchanged, so the next save skips
                // the key unless it is edited again.
                if (error.isEmpty()) {
                    m_apiKeyKnown = true;
                    _apiKeyController->setModified(false);
                }
                next(error);
            });
        };
    v.storeAll(keyWriter, std::move(done));
}

// The tail shared by the save and reset messages when only the key failed.
QString SettingsPage::keyNotSavedText(const QString& reason) {
    return QStringLiteral("the API key was not saved: ") + reason;
}

void SettingsPage::_saveSettings() {
    // Ignores a click while a load or another save is running.
    if (_isLoading)
        return;
    // An invalid form shows its error labels and stores nothing; the loading view never appears.
    if (!validateForm())
        return;
    setLoading(true);
    const SettingsValues v = values(true);
    // The key is written only when the user changed the field: an untouched key is already
    // stored, and a keyring that is missing or locked must not hold up the other settings. While
    // the stored key could not be read, an emptied field does not stand for it either.
    const bool keyChanged = _apiKeyController->isModified();
    // Cases: an untouched field is not written; an edited field is written when the stored key was
    // read, even emptied; while the key was unreadable only a non-empty new key is written.
    storeRows(
        v, keyChanged && (m_apiKeyKnown || !v.apiKey.isEmpty()),
        [this](const QString& error, const QString& keyError) { finishSave(error, keyError); });
}

void SettingsPage::finishSave(const QString& error, const QString& keyError) {
    if (!error.isEmpty()) {
        fail(QStringLiteral("Error saving settings: "), error);
        return;
    }
    // Every other row is stored: the pages learn of it even when the key alone failed.
    isDarkMode = _darkMode;
    // The notifiers fire before the page rebuilds, once every row but the key is stored.
    fireNotifiers();
    setLoading(false);
    rebuild();
    // Even when only the key failed the message begins "Error saving settings", though the other
    // rows were stored.
    if (!keyError.isEmpty())
        showMessage(QStringLiteral("Error saving settings: ") + keyNotSavedText(keyError));
    else
        showMessage(QStringLiteral("Settings saved successfully!"));
}

void SettingsPage::_resetToDefaults() {
    if (_isLoading)
        return;
    _showConfirmDialog([this](std::optional<bool> answer, QString error) {
        if (answer != true)
            return;
        // Reached only for Confirm; Cancel, Esc and a click outside end above. A failure in
        // cancelling alerts or clearing the store stops here, before any default is written.
        if (!error.isEmpty()) {
            fail(QStringLiteral("Error resetting settings: "), error);
            return;
        }
        setLoading(true);
        // Empty fields are valid: a message about the texts they held goes with them.
        showFieldMessage(_emailController, m_emailError, QString());
        showFieldMessage(_apiKeyController, m_apiKeyError, QString());
        // The defaults are a default-constructed SettingsValues, written into every member and
        // field.
        const SettingsValues defaults;
        setValues(defaults, true);
        // Cleared apart because setValues leaves the key field alone; storeRows writes the key, so
        // the stored key is emptied too.
        _apiKeyController->clear();
        storeRows(defaults, true, [this](const QString& failure, const QString& keyError) {
            finishReset(failure, keyError);
        });
    });
}

void SettingsPage::finishReset(const QString& error, const QString& keyError) {
    if (!error.isEmpty()) {
        fail(QStringLiteral("Error resetting settings: "), error);
        return;
    }
    // The global flag goes straight to light, before the notifiers and the rebuild below.
    isDarkMode = false;
    fireNotifiers();
    setLoading(false);
    if (!keyError.isEmpty())
        showMessage(QStringLiteral("Error resetting settings: ") + keyNotSavedText(keyError));
    else
        showMessage(QStringLiteral("Settings reset to defaults and saved successfully!"));
    // Rebuilds after the message, unlike finishSave; the message does not depend on the order.
    rebuild();
}

// Loading ends and the page rebuilds, but the notifiers are not fired.
void SettingsPage::fail(const QString& prefix, const QString& error) {
    setLoading(false);
    rebuild();
    showMessage(prefix + error);
}

// Each notifier is a singleton whose listeners connect to its changed(); all four fire after every
// successful save or reset.
void SettingsPage::fireNotifiers() {
    SatelliteSettingsNotifier::_instance()->notifyListeners();
    GridHuntersNotifier::_instance()->notifyListeners();
    LocationSettingsNotifier::_instance()->notifyListeners();
    ThemeNotifier::_instance()->notifyListeners();
}
