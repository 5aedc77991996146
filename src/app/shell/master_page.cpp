#include "app/shell/master_page.h"
#include "app/theme/icon_cache.h"

#include "app/help/about_page.h"
#include "app/settings/settings_page.h"
#include "app/shell/placeholder_page.h"
#include "passes/many_sats_page.h"
#include "passes/one_sat_page.h"
#include "app/shell/tab_glyphs.h"
#include "app/theme/background.h"
#include "app/theme/font_constants.h"
#include "app/theme/theme_colors.h"
#include "app/theme/theme_notifier.h"
#include "app/widgets/api_hit_counter_bar.h"
#include "grid_locator/grid_locator_page.h"
#include "qso/new_qso_page.h"

#include "platform/rebuild_notifier.h"
#include "platform/snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct TabInfo {
    const char* english;
    const char* arabic;
};

// "Many Sats " ends in a blank because that is the label as the system gives it; only the
// accessible name is trimmed, so a screen reader does not announce the blank.
const TabInfo kTabs[MasterPage::kTabCount] = {
    {"Map", "خريطة"},        {"One Sat", "محطة واحدة"},   {"Many Sats ", "عدة محطات"},
    {"New QSO", "جديد QSO"}, {"My Settings", "اعداداتي"}, {"About", "عن التطبيق"},
};

// A bar that paints its colour at paint time, so a scheme change needs only a repaint.
class ColourBar : public QWidget {
public:
    explicit ColourBar(QColor (*colour)(), QWidget* parent = nullptr)
        : QWidget(parent), m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), m_colour());
    }

private:
    QColor (*m_colour)();
};

QIcon flagIcon(qreal dpr) {
    // The flag of the language a press switches to, in a circle of radius 16 with a 1-px ring,
    // drawn for the pixel ratio of the screen the button is on.
    const QString asset = isEnglish ? ":/assets/arb.png" : ":/assets/eng.png";
    const QColor ring = isEnglish ? QColor(0xFF762508) : QColor(0xFF522311);
    QPixmap pm(QSize(32, 32) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(QRectF(0, 0, 32, 32));
    QPainterPath clip;
    clip.addEllipse(QRectF(1, 1, 30, 30));
    p.setClipPath(clip);
    p.drawPixmap(QRectF(1, 1, 30, 30), QPixmap(asset), QRectF());
    return QIcon(pm);
}

} // namespace

BottomNavItem::BottomNavItem(int index, QWidget* parent) : QAbstractButton(parent), m_index(index) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BottomNavItem::setSelected(bool selected) {
    m_selected = selected;
    setAccessibleDescription(selected ? "Selected tab" : "Tab");
    update();
}

QSize BottomNavItem::sizeHint() const {
    return QSize(90, 64);
}

void BottomNavItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor circle = isDarkMode ? QColor(0xFF3C648C) : QColor(0xFF2196F3);
    const QColor labelColour = m_selected ? (isDarkMode ? QColor(0xFF64B4FF) : QColor(0xFF2196F3))
                                          : (isDarkMode ? QColor(0xFF96AABE) : QColor(Qt::black));
    const qreal radius = m_selected ? 15 : 13;
    const QPointF centre(width() / 2.0, 6 + 15);
    p.setPen(Qt::NoPen);
    p.setBrush(circle);
    p.drawEllipse(centre, radius, radius);
    const qreal g = radius * 0.62;
    TabGlyphs::draw(p, m_index, QRectF(centre.x() - g, centre.y() - g, 2 * g, 2 * g));
    QFont f = font();
    f.setPixelSize(m_selected ? 13 : 12);
    f.setBold(m_selected);
    p.setFont(f);
    p.setPen(labelColour);
    p.drawText(QRectF(0, 40, width(), 20), Qt::AlignHCenter | Qt::AlignTop, text());
    if (hasFocus()) {
        p.setPen(QPen(labelColour, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
    }
}

MasterPage::MasterPage(QWidget* parent) : QWidget(parent) {
    setObjectName("MasterPage");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top bar: usage bar slot, centred title, language button.
    m_topBar = new ColourBar(&ThemeColors::appBarColor, this);
    m_topBar->setFixedHeight(56);
    auto* top = new QHBoxLayout(m_topBar);
    top->setContentsMargins(0, 0, 8, 0);
    m_usageSlot = new QWidget(m_topBar);
    m_usageSlot->setObjectName("usageBarSlot");
    m_usageSlot->setFixedWidth(70);
    auto* usageRow = new QHBoxLayout(m_usageSlot);
    usageRow->setContentsMargins(4, 0, 0, 0);
    usageRow->addWidget(new ApiHitCounterBar(m_usageSlot));
    m_title = new QLabel(m_topBar);
    m_title->setAlignment(Qt::AlignCenter);
    m_flag = new QToolButton(m_topBar);
    m_flag->setAutoRaise(true);
    m_flag->setIconSize(QSize(32, 32));
    m_flag->setFixedSize(36, 36);
    m_flag->setCursor(Qt::PointingHandCursor);
    // The style's own raised panel is square; hover and focus stay round like the flag.
    m_flag->setStyleSheet("QToolButton { border: none; background: transparent; padding: 0;"
                          " border-radius: 18px; }"
                          " QToolButton:hover { background: rgba(255,255,255,0.22); }"
                          " QToolButton:focus { border: 2px solid white; }");
    connect(m_flag, &QToolButton::clicked, this, &MasterPage::onLanguagePressed);
    auto* right = new QWidget(m_topBar);
    right->setFixedWidth(70 - 8);
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->addStretch(1);
    rightRow->addWidget(m_flag);
    top->addWidget(m_usageSlot);
    top->addWidget(m_title, 1);
    top->addWidget(right);
    column->addWidget(m_topBar);

    // Body: the stack shows one page; every page, once built, is kept until exit.
    auto* body = new Background(nullptr, this);
    m_stack = new QStackedWidget(body);
    body->setChild(m_stack);
    // Every tab has its slot now; the page shown at start is built at once and the others right
    // after the first frame, so the window appears without waiting for pages it does not show.
    for (int i = 0; i < kTabCount; ++i) {
        m_slots[i] = new QWidget(m_stack);
        auto* slotLayout = new QVBoxLayout(m_slots[i]);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        m_stack->addWidget(m_slots[i]);
    }
    ensurePage(_currentIndex);
    column->addWidget(body, 1);

    m_bottomBar = new ColourBar(&ThemeColors::bottomNavBarColor, this);
    auto* bottom = new QHBoxLayout(m_bottomBar);
    bottom->setContentsMargins(4, 0, 4, 0);
    bottom->setSpacing(0);
    for (int i = 0; i < kTabCount; ++i) {
        auto* item = new BottomNavItem(i, m_bottomBar);
        connect(item, &QAbstractButton::clicked, this, [this, i] { selectTab(i); });
        m_items << item;
        bottom->addWidget(item);
    }
    m_bottomBar->setFixedHeight(66);
    column->addWidget(m_bottomBar);
    SnackBar::keepClear(m_bottomBar);

    connect(ThemeNotifier::_instance(), &ThemeNotifier::changed, this,
            &MasterPage::_onThemeChanged);
    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this,
            &MasterPage::rebuild);
    rebuild();
}

MasterPage::~MasterPage() = default;

QString MasterPage::tabLabel(int index) {
    if (index < 0 || index >= kTabCount)
        return {};
    return QString::fromUtf8(isEnglish ? kTabs[index].english : kTabs[index].arabic);
}

QWidget* MasterPage::_buildPage(int index) {
    switch (index) {
    case Map:
        return new GridLocatorPage(_currentIndex == Map);
    case ManySats:
        return new PrepareFieldTripPage;
    case NewQso:
        return new HomePage2;
    case MySettings:
        return new SettingsPage;
    case About:
        return new AboutPage;
    case OneSat:
    default:
        return new HomePage;
    }
}

QWidget* MasterPage::ensurePage(int index) {
    if (index < 0 || index >= kTabCount)
        return nullptr;
    if (!m_pages[index]) {
        m_pages[index] = _buildPage(index);
        m_slots[index]->layout()->addWidget(m_pages[index]);
        if (index == Map)
            applyMapVisibility();
        keepBottomBarLastInTabOrder();
    }
    return m_pages[index];
}

void MasterPage::keepBottomBarLastInTabOrder() {
    // A page built after the bar joins the end of the window's Tab order, behind the bar: move
    // the bar's items back to the end, so that Tab runs top bar, page, bottom bar.
    QWidget* last = this;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w))
            last = w;
    for (BottomNavItem* item : std::as_const(m_items)) {
        if (item != last)
            QWidget::setTabOrder(last, item);
        last = item;
    }
}

QWidget* MasterPage::page(int index) {
    return ensurePage(index);
}

void MasterPage::buildRemainingPages() {
    for (int i = 0; i < kTabCount; ++i)
        ensurePage(i);
}

void MasterPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    bool pending = false;
    for (int i = 0; i < kTabCount; ++i)
        pending = pending || !m_pages[i];
    if (pending && !m_waitingForFirstFrame) {
        m_waitingForFirstFrame = true;
        window()->installEventFilter(this);
    }
}

bool MasterPage::eventFilter(QObject* watched, QEvent* event) {
    if (m_waitingForFirstFrame && watched == window() && event->type() == QEvent::Paint) {
        m_waitingForFirstFrame = false;
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, &MasterPage::buildRemainingPages);
    }
    return QWidget::eventFilter(watched, event);
}

void MasterPage::selectTab(int index) {
    if (index < 0 || index >= kTabCount)
        return;
    _currentIndex = index;
    ensurePage(index);
    m_stack->setCurrentIndex(index);
    applyMapVisibility();
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setSelected(i == _currentIndex);
}

void MasterPage::applyMapVisibility() {
    if (auto* map = dynamic_cast<TabVisibilityListener*>(m_pages[Map]))
        map->setIsVisible(_currentIndex == Map);
}

void MasterPage::_onThemeChanged() {
    // The root answers the same notification with a forced rebuild of the whole window, which
    // rebuilds this page with every other one; rebuilding here as well would build it twice.
}

void MasterPage::onLanguagePressed() {
    isEnglish = !isEnglish;
    RebuildNotifier::instance()->rebuildPages();
}

void MasterPage::rebuild() {
    m_title->setText(isEnglish ? QStringLiteral("Skelvor") : QStringLiteral("سكلفور"));
    m_title->setAccessibleName(m_title->text());
    FontConstants::rez_GlobalFontStyle().withSize(21).withWeight(QFont::Bold).applyTo(m_title);
    const qreal ratio = m_flag->devicePixelRatioF();
    IconCache::setIcon(m_flag,
                       IconCache::icon(QStringLiteral("flag/%1/%2").arg(isEnglish).arg(ratio),
                                       [ratio] { return flagIcon(ratio); }));
    m_flag->setAccessibleName(isEnglish ? "Switch to Arabic" : "Switch to English");
    m_flag->setToolTip(m_flag->accessibleName());
    for (int i = 0; i < m_items.size(); ++i) {
        m_items[i]->setText(tabLabel(i));
        m_items[i]->setAccessibleName(tabLabel(i).trimmed());
        m_items[i]->setSelected(i == _currentIndex);
    }
    m_stack->setCurrentIndex(_currentIndex);
    applyMapVisibility();
    m_topBar->update();
    m_bottomBar->update();
    update();
}
