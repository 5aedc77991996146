/*
 * Builds the About page once in the constructor and leaves every font, colour and the icon to
 * rebuild(). The page is a header with the round application icon, name, version and two link
 * buttons, above a scroll area holding the introduction, a two-column feature list and the
 * credits. rebuild() runs at the end of construction and again on each pagesRebuild signal,
 * reading the shared isEnglish and isDarkMode flags each time. A language or scheme change
 * therefore restyles the existing widgets instead of making new ones. The link buttons push a
 * fresh manual or support page through the navigator.
 */
#include "app/help/about_page.h"
#include "app/theme/icon_cache.h"

#include "app/help/support_page.h"
#include "app/help/user_manual_page.h"
#include "app/theme/font_constants.h"
#include "app/theme/style_sheets.h"
#include "app/theme/theme_colors.h"
#include "build_config.h"
#include "platform/navigator.h"
#include "platform/rebuild_notifier.h"
#include "platform/see_through.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Logical size in pixels of the round icon; the label is fixed to it and circleIcon draws within
// it.
constexpr int kIconDiameter = 72;

// Colour of the application name and the features heading, chosen anew at each call so it follows
// the current scheme.
QColor nameColor() {
    return isDarkMode ? QColor(0xFFFFFFFF) : QColor(0xFF0A235A);
}
// Colour passed to the link buttons' style sheet, likewise read at each call.
QColor linkColor() {
    return isDarkMode ? QColor(0xFF81D4FA) : QColor(0xFF0D3FD9);
}

// The application icon clipped to a circle inside a ring.
QPixmap circleIcon(qreal ratio) {
    const int side = kIconDiameter;
    // The pixmap holds side × ratio device pixels but, with its ratio set, paints in 72 logical
    // units; at ratio 2 it is 144 × 144 pixels.
    QPixmap pix(QSize(side, side) * ratio);
    pix.setDevicePixelRatio(ratio);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Inset by 1 so the 2-unit ring drawn on this outline, half of it outside the outline, stays
    // inside the pixmap: the disc spans 1 to 71.
    const QRectF outer(1, 1, side - 2, side - 2);
    p.setPen(Qt::NoPen);
    p.setBrush(isDarkMode ? QColor(0xFF14283C) : QColor(0xFFFFFFFF));
    p.drawEllipse(outer);
    const QImage icon(":/assets/appicon_2.png");
    // The picture sits 4 units inside the ring, from 5 to 67, so the ring never covers it.
    const QRectF inner = outer.adjusted(4, 4, -4, -4);
    QPainterPath clip;
    clip.addEllipse(inner);
    // The clip is saved and restored so it limits only the picture, not the ring drawn afterwards.
    p.save();
    p.setClipPath(clip);
    // A resource that fails to load leaves just the filled disc and the ring.
    if (!icon.isNull())
        p.drawImage(inner, icon);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ThemeColors::dialogBorderColor(), 2));
    p.drawEllipse(outer);
    return pix;
}

// Body text is always plain, so a feature or credit string is never read as markup, and selectable
// with the mouse only, so it takes no Tab focus.
QLabel* paragraph(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A flat button styled as a link; strong focus keeps it in the Tab order, and the accessible name
// repeats the visible text.
QPushButton* linkButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(text);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

// Built once, on the first call, and shared afterwards; the constructor reads indexes 0 to 13, so
// the list must keep fourteen entries.
const QStringList& AboutPage::keyFeatures() {
    static const QStringList features = {
        "Get detailed pass predictions (AOS, LOS, duration, azimuth, & more).",
        "Export pass predictions, TimeLine sheets and Visualizations for later use.",
        "View your saved QTH and Current real life locations on an interactive Map.",
        "Timeline visualization for multiple passes as easy to understand tables.",
        "Visualize and Track satellites like the ISS with an arrow on the Map.",
        "Visualize many amateur satellites Icons on the Map in Real Time.",
        "Worked GRIDS for grid hunters passion on Map from Saved QSO's.",
        "Set Notifications for upcoming satellite passes in the Future.",
        "Add predictions to your calendar to get your team Notified.",
        "Save your QSO details into your own Local QSO database.",
        "Filter search the Saved QSO List by callsign or satellite.",
        "SSTV Decoding for receiving images from satellites like ISS.",
        "Configurable settings and preferences and many, many more.",
        "Your Data privacy and App Usage really matters to us and is totally safe.",
    };
    return features;
}

// Returned anew at each call; rebuild() never resets it, so the introduction stays in English in
// either language.
QString AboutPage::introductionText() {
    return QString(7, QChar(0x00A0)) +
           "This app helps you visualize many Satellites and track the ISS satellite pass over "
           "your location. Enter a satellite name and grid, or get single/bundle satellite "
           "predictions from enabled satellites in settings with presaved details like Current "
           "Grid Location and Minimum Elevation Angle and many more.";
}

AboutPage::AboutPage(QWidget* parent) : QWidget(parent) {
    setObjectName("AboutPage");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 8);
    outer->setSpacing(12);

    // Header: icon, name, version and the two links.
    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    // Its pixmap is set only by rebuild().
    m_icon = new QLabel(this);
    m_icon->setFixedSize(kIconDiameter, kIconDiameter);
    m_icon->setAccessibleName("Skelvor icon");
    header->addWidget(m_icon, 0, Qt::AlignTop);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_name = new QLabel(this);
    m_name->setObjectName("aboutName");
    // The Arabic name keeps the left-to-right layout: only the text changes with the language.
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    // The version text is set once; rebuild() changes only its font and colour.
    m_version = new QLabel(QStringLiteral("Version: ") + SKELVOR_VERSION_TEXT, this);
    m_version->setObjectName("aboutVersion");
    auto* links = new QHBoxLayout;
    links->setSpacing(16);
    m_manualLink = linkButton("User Manual", this);
    m_manualLink->setObjectName("userManualLink");
    m_supportLink = linkButton("Support", this);
    m_supportLink->setObjectName("supportLink");
    links->addWidget(m_manualLink);
    links->addWidget(m_supportLink);
    links->addStretch(1);
    titles->addWidget(m_name);
    titles->addWidget(m_version);
    titles->addLayout(links);
    header->addLayout(titles, 1);
    outer->addLayout(header);

    connect(m_manualLink, &QPushButton::clicked, this, &AboutPage::openUserManual);
    connect(m_supportLink, &QPushButton::clicked, this, &AboutPage::openSupport);

    // The scrolling text.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a Tab stop of its own: it shows no focus, and it scrolls to whatever Tab reaches.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 8);
    column->setSpacing(12);

    m_intro = paragraph(content);
    m_intro->setObjectName("aboutIntroduction");
    m_intro->setAlignment(Qt::AlignJustify | Qt::AlignTop);
    m_intro->setText(introductionText());
    column->addWidget(m_intro);

    m_featuresHeading = new QLabel("Key Features:", content);
    column->addWidget(m_featuresHeading);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(24);
    const QStringList& features = keyFeatures();
    // Two columns of seven: column c takes features c*7 to c*7+6, so the left gets 0–6 and the
    // right 7–13. Each label is also kept in m_features[c] so that rebuild() and featureLabels()
    // can reach it.
    for (int c = 0; c < 2; ++c) {
        auto* list = new QVBoxLayout;
        list->setSpacing(8);
        for (int i = c * 7; i < c * 7 + 7; ++i) {
            QLabel* item = paragraph(content);
            item->setText(QStringLiteral("• ") + features[i]);
            list->addWidget(item);
            m_features[c] << item;
        }
        // The stretch keeps the items at the top when the other column is taller.
        list->addStretch(1);
        columns->addLayout(list, 1);
    }
    column->addLayout(columns);

    m_credits = paragraph(content);
    m_credits->setObjectName("aboutCredits");
    m_credits->setAlignment(Qt::AlignJustify | Qt::AlignTop);
    m_credits->setText(
        "Skelvor is made by radio amateurs for the satellite community. Pass predictions and "
        "satellite positions come from the N2YO web service, used with your own free API key, "
        "and the maps are drawn from public map tile services and the work of their many "
        "contributors. Our thanks go to the builders and operators who keep the amateur "
        "satellites on the air, to the groups who coordinate their frequencies, and to every "
        "operator who takes the time to report a problem or an idea through the Support page. "
        "73, and see you on the next pass!");
    column->addWidget(m_credits);
    column->addStretch(1);

    // The content is set only after it is filled; with a resizable widget and no horizontal
    // scrolling, long lines wrap to the visible width.
    scroll->setWidget(content);
    // The page's gradient shows through the scrolling text.
    makeSeeThrough(scroll);
    outer->addWidget(scroll, 1);

    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this, &AboutPage::rebuild);
    // The first styling: until this call the labels carry no theme fonts or colours and the icon
    // label is empty.
    rebuild();
}

QList<QLabel*> AboutPage::featureLabels(int column) const {
    // Any other column number gives an empty list instead of indexing past the two-entry array.
    return column == 0 || column == 1 ? m_features[column] : QList<QLabel*>();
}

void AboutPage::rebuild() {
    const TextStyle& base = FontConstants::rez_GlobalFontStyle();
    const QString name = isEnglish ? QStringLiteral("Skelvor") : QStringLiteral("سكلفور");
    m_name->setText(name);
    m_name->setAccessibleName(name);
    // The name is the only text that changes with the language here; its accessible name follows
    // it.
    base.withSize(26).withColor(nameColor()).applyTo(m_name);
    base.withSize(14)
        .withWeight(QFont::Normal)
        .withColor(ThemeColors::textColor())
        .applyTo(m_version);
    // Decoding and scaling the icon at every rebuild cost more than the rest of the rebuild.
    const qreal ratio = devicePixelRatioF();
    // The cache key holds the scheme, the border colour's RGBA value and the pixel ratio, which
    // are all the inputs circleIcon uses, so a change in any of them looks up a different entry.
    // The lambda is the drawing handed to the cache for that key.
    IconCache::setPixmap(m_icon, IconCache::pixmap(QStringLiteral("about/%1/%2/%3")
                                                       .arg(isDarkMode)
                                                       .arg(ThemeColors::dialogBorderColor().rgba())
                                                       .arg(ratio),
                                                   [ratio] { return circleIcon(ratio); }));

    const QString linkStyle = StyleSheets::linkButton(linkColor());
    for (QPushButton* link : {m_manualLink, m_supportLink}) {
        // Each button gets its own copy of the 15-pixel font with underlining added, since the
        // TextStyle carries no underline.
        QFont f = base.withSize(15).font;
        f.setUnderline(true);
        link->setFont(f);
        link->setStyleSheet(linkStyle);
    }

    // One body style serves the introduction, every feature label and the credits.
    const TextStyle body =
        base.withSize(14).withWeight(QFont::Normal).withColor(ThemeColors::textColor());
    body.applyTo(m_intro);
    base.withSize(17).withColor(nameColor()).applyTo(m_featuresHeading);
    for (const auto& list : m_features)
        for (QLabel* item : list)
            body.applyTo(item);
    body.applyTo(m_credits);
}

// A new manual page is made on every click; without a navigator the click does nothing.
void AboutPage::openUserManual() {
    if (auto* nav = Navigator::instance())
        nav->push(new UserManualPage);
}

void AboutPage::openSupport() {
    if (auto* nav = Navigator::instance())
        nav->push(new SupportPage);
}
