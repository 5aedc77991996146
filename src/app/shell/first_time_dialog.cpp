/*
 * Builds a modal welcome window with setup steps and battery advice in a scroll area over a
 * painted gradient; the user can leave it only through its one button. Labels that take the
 * theme's text colour are collected in m_texts as they are made. rebuild runs once at construction
 * and again on every pagesRebuild signal: it recolours those labels, restyles the scroll bar and
 * rewrites the link's colour. onGotIt clears the first-launch flag that isFirstTime reads and then
 * accepts, while reject does nothing and closeEvent refuses window-manager closes until the button
 * has set m_closingByButton. show creates the dialog over the caller's window and passes it to the
 * Navigator, or opens it itself.
 */
#include "app/shell/first_time_dialog.h"
#include "app/log_categories.h"

#include "app/settings/preference_keys.h"
#include "app/theme/background.h"
#include "app/theme/style_sheets.h"
#include "app/theme/theme_colors.h"
#include "app/widgets/section_panel.h"

#include "platform/navigator.h"
#include "platform/preferences.h"
#include "platform/rebuild_notifier.h"
#include "platform/see_through.h"
#include "platform/uri_launcher.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Changes one role on a copy of the palette and sets the copy back, so the other roles stay as
// they were.
void setColor(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

// Every label wraps at first; callers that need a single line, like the link row, turn wrapping
// off afterwards.
QLabel* makeLabel(const QString& text, int pixelSize, bool bold) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

} // namespace

FirstTimeDialog::FirstTimeDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("FirstTimeDialog");
    setModal(true);
    setWindowTitle("Welcome to Skelvor!");
    // No close button: the dialog ends only through "Got It".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(440, 640);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    auto* scroll = new QScrollArea;
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Not a Tab stop of its own: it shows no focus, and it scrolls to whatever Tab reaches.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    scroll->setWidget(content);
    // The dialog's gradient shows through the scrolling content.
    makeSeeThrough(scroll);
    outer->addWidget(scroll);

    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(10);

    auto* icon = new QLabel;
    icon->setAlignment(Qt::AlignCenter);
    {
        // The application icon in a circle of radius 30.
        QPixmap src(":/assets/appicon_2.png");
        // Drawn into a transparent 60 by 60 pixmap through an elliptical clip, so the corners stay
        // transparent; the source is scaled into that square whatever its size.
        QPixmap round(60, 60);
        round.fill(Qt::transparent);
        QPainter p(&round);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addEllipse(0, 0, 60, 60);
        p.setClipPath(clip);
        p.drawPixmap(QRect(0, 0, 60, 60), src);
        icon->setPixmap(round);
    }
    icon->setAccessibleName("Skelvor icon");
    col->addWidget(icon);

    auto* welcome = makeLabel("Welcome to Skelvor!", 18, true);
    welcome->setAlignment(Qt::AlignCenter);
    // Only labels listed in m_texts are recoloured on a theme change; any other label keeps its
    // first colour.
    m_texts << welcome;
    col->addWidget(welcome);

    auto* setupTitle = makeLabel("📋 First-Time Setup", 16, true);
    m_texts << setupTitle;
    col->addWidget(setupTitle);

    auto* steps = new SectionPanel(&ThemeColors::inputBackgroundColor, {}, 10);
    m_inputPanels << steps;
    auto* stepsCol = new QVBoxLayout(steps);
    stepsCol->setContentsMargins(12, 12, 12, 12);
    stepsCol->setSpacing(8);
    stepsCol->addWidget(_buildStepItem("1. Navigate to Settings", "Tap Settings icon at bottom"));
    stepsCol->addWidget(
        _buildStepItem("2. Enter Default Values", "Grid (LL93eo33), Callsign (QX7ZRV), Email"));
    // The only step built as a link: its detail must contain kN2yoAddress, where _buildStepItem
    // splits it into plain text and the clickable address.
    stepsCol->addWidget(_buildStepItem("3. N2YO API Key (Required)",
                                       QString("Get free at: ") + kN2yoAddress, true));
    stepsCol->addWidget(_buildStepItem("4. Set Min Pass Angle", "0° shows all passes"));
    stepsCol->addWidget(_buildStepItem("5. Select Satellites", "Choose from many satellites"));
    {
        auto* noteRow = new QHBoxLayout;
        auto* info = new QLabel;
        info->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(18, 18));
        info->setAlignment(Qt::AlignTop);
        info->setAccessibleName("Information");
        auto* note = makeLabel("📝 ISS tracking is always free. N2YO API key is needed for pass "
                               "predictions and other Satellites Details to be Available on the "
                               "Map.",
                               12, false);
        m_texts << note;
        noteRow->addWidget(info);
        noteRow->addWidget(note, 1);
        stepsCol->addLayout(noteRow);
    }
    col->addWidget(steps);

    auto* batteryTitle = makeLabel("🔋 Battery Optimization (CRITICAL)", 16, true);
    m_texts << batteryTitle;
    col->addWidget(batteryTitle);

    auto* red = new SectionPanel([] { return QColor(244, 67, 54, 38); },
                                 [] { return QColor(244, 67, 54, 110); }, 10);
    auto* redCol = new QVBoxLayout(red);
    redCol->setContentsMargins(12, 12, 12, 12);
    auto* bg = makeLabel("⚠️ For background notifications:", 14, true);
    m_texts << bg;
    redCol->addWidget(bg);
    // An empty detail gives a step with a title only.
    redCol->addWidget(_buildStepItem("1. Settings → Apps → Skelvor → Battery", QString()));
    redCol->addWidget(_buildStepItem("2. Select 'Unrestricted' or 'Don't optimize'", QString()));
    {
        auto* orange = new SectionPanel([] { return QColor(255, 152, 0, 46); }, {}, 10);
        auto* row = new QHBoxLayout(orange);
        row->setContentsMargins(8, 6, 8, 6);
        auto* warn = new QLabel;
        warn->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(18, 18));
        warn->setAccessibleName("Warning");
        auto* text = makeLabel("Without this, notifications may not work!", 12, true);
        m_texts << text;
        row->addWidget(warn);
        row->addWidget(text, 1);
        redCol->addWidget(orange);
    }
    col->addWidget(red);

    m_button = new QPushButton("✅ Got It! Let's go Skelvor");
    m_button->setMinimumHeight(44);
    m_button->setAccessibleName("Got It! Let's go Skelvor");
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(StyleSheets::welcomeButton());
    m_button->setDefault(true);
    connect(m_button, &QPushButton::clicked, this, &FirstTimeDialog::onGotIt);
    col->addWidget(m_button);
    col->addStretch(1);

    // Tall enough for the whole content, button included, where the window leaves room; the
    // content scrolls only when it must.
    const int contentWidth =
        width() - outer->contentsMargins().left() - outer->contentsMargins().right();
    // The content is measured at the dialog's width less the outer margins (440 - 24 = 416 at
    // construction); then the 24 of top and bottom margins and 2 more are added.
    int wanted = col->hasHeightForWidth() ? col->totalHeightForWidth(contentWidth)
                                          : col->totalSizeHint().height();
    wanted += outer->contentsMargins().top() + outer->contentsMargins().bottom() + 2;
    // Inside the window it opens over, and inside the screen's free area (its title bar too).
    int room = parent ? parent->height() - 40 : 720;
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        room = qMin(room, screen->availableGeometry().height() - 80);
    resize(width(), qBound(360, wanted, qMax(360, room)));

    // Connected first so later theme changes reach the dialog; the call that follows applies the
    // current theme to labels created with default colours.
    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this,
            &FirstTimeDialog::rebuild);
    rebuild();
}

// Every title and plain detail label goes into m_texts. The link label does not, because its
// colour comes from the anchor style that rebuild writes.
QWidget* FirstTimeDialog::_buildStepItem(const QString& title, const QString& detail, bool isLink) {
    auto* item = new QWidget;
    auto* col = new QVBoxLayout(item);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto* t = makeLabel(title, 14, true);
    m_texts << t;
    col->addWidget(t);
    if (detail.isEmpty())
        return item;
    if (isLink) {
        // Split at the first occurrence of the address: the lead gets the text before it, and the
        // link gets the address and anything after it. Both stay on one line so the address is not
        // broken.
        const int cut = detail.indexOf(kN2yoAddress);
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        auto* lead = makeLabel(detail.left(cut), 12, false);
        lead->setWordWrap(false);
        m_texts << lead;
        // Holds plain text until rebuild replaces it with an anchor; activating that anchor opens
        // the fixed address, whatever the href says.
        m_link = makeLabel(detail.mid(cut), 12, false);
        m_link->setWordWrap(false);
        QFont f = m_link->font();
        f.setUnderline(true);
        m_link->setFont(f);
        m_link->setCursor(Qt::PointingHandCursor);
        m_link->setAccessibleName("Open the N2YO web site");
        // Mouse and keyboard link interaction, plus strong focus, let Tab reach the address and
        // open it from the keyboard as well as by click.
        m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        m_link->setFocusPolicy(Qt::StrongFocus);
        connect(m_link, &QLabel::linkActivated, this, [] { _launchURL(); });
        row->addWidget(lead);
        row->addWidget(m_link);
        row->addStretch(1);
        col->addLayout(row);
    } else {
        auto* d = makeLabel(detail, 12, false);
        m_texts << d;
        col->addWidget(d);
    }
    return item;
}

// Sets everything that depends on the theme from the current one, so each call overwrites the
// colours of the last.
void FirstTimeDialog::rebuild() {
    m_scroll->verticalScrollBar()->setStyleSheet(StyleSheets::scrollBar());
    for (auto* l : std::as_const(m_texts))
        setColor(l, QPalette::WindowText, ThemeColors::textColor());
    if (m_link) {
        // Picked by isDarkMode on every rebuild and written into the anchor's inline style, so it
        // takes the place of the link colour the label would otherwise use.
        const QColor linkColor =
            isDarkMode ? QColor::fromRgba(MaterialColors::lightBlue) : QColor(0xFF406DFF);
        m_link->setText(QString("<a href=\"%1\" style=\"color:%2;\">%1</a>")
                            .arg(kN2yoAddress, linkColor.name()));
    }
    update();
}

void FirstTimeDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // Inset by one pixel so the two-pixel dark-mode border is drawn inside the window.
    frame.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
    // The whole window is filled: a desktop without compositing would show corners black.
    p.fillRect(rect(), Background::gradient(rect()));
    // The border is drawn only in dark mode; in light mode the gradient alone marks the edge.
    if (isDarkMode) {
        p.setPen(QPen(QColor(0xFF3C5A78), 2));
        p.drawPath(frame);
    }
}

FirstTimeDialog* FirstTimeDialog::show(QWidget* context) {
    // Parented to the caller's top-level window, not the caller itself, so the height limit in the
    // constructor uses the whole window. With no context, the primary screen's free area alone
    // sets that limit.
    QWidget* parent = context ? context->window() : nullptr;
    auto* dialog = new FirstTimeDialog(parent);
    // Without a Navigator, WA_DeleteOnClose makes the dialog delete itself once closed, and open()
    // shows it window-modal without blocking the caller.
    if (auto* nav = Navigator::instance()) {
        nav->openDialog(dialog);
    } else {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
    return dialog;
}

bool FirstTimeDialog::isFirstTime() {
    // An absent key counts as a first launch, so this stays true until setNotFirstTime has stored
    // false.
    return Preferences::instance()->getBool(PrefKeys::firstTimeLaunch).value_or(true);
}

void FirstTimeDialog::setNotFirstTime() {
    Preferences::instance()->setBool(PrefKeys::firstTimeLaunch, false);
}

// Static, and uses only the fixed address. The launch happens in the callback, and only if the
// launcher says the address can be opened; otherwise nothing happens.
void FirstTimeDialog::_launchURL() {
    const QUrl url(kN2yoAddress);
    // The desktop is asked without waiting on it; the answer arrives on the event loop.
    UriLauncher::instance()->canLaunchAsync(url, qApp, [url](bool canOpen) {
        if (canOpen)
            UriLauncher::instance()->launch(url);
    });
}

void FirstTimeDialog::onGotIt() {
    try {
        setNotFirstTime();
    } catch (const PreferencesError& e) {
        // A dialog that only this button closes must not trap the user when the store fails;
        // the flag stays true, so the dialog comes back at the next start.
        qCWarning(lcShell) << "The first start could not be marked as done:" << e.what();
    }
    // Set before accept so that closeEvent lets the close that follows through.
    m_closingByButton = true;
    accept();
}

void FirstTimeDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Its one button answers it, so a keyboard or a screen reader starts there.
    m_button->setFocus(Qt::ActiveWindowFocusReason);
}

void FirstTimeDialog::reject() {
    // Neither Esc nor the window manager closes the dialog.
}

void FirstTimeDialog::closeEvent(QCloseEvent* event) {
    // Only the user's own close (the window manager's button) is refused; the application
    // quitting, or the session ending, still closes the dialog.
    if (!m_closingByButton && event->spontaneous())
        event->ignore();
    else
        QDialog::closeEvent(event);
}
