/*
 * PlaceholderPage shows its title and a fixed notice in a centred, word-wrapped label, and
 * PushedPlaceholderPage puts one inside a secondary page frame. Both connect rebuild to the
 * pagesRebuild signal and also run it once at construction, so text, font and colour are set again
 * after each language or scheme change.
 */
#include "app/shell/placeholder_page.h"

#include "app/theme/font_constants.h"
#include "app/theme/theme_colors.h"

#include "platform/rebuild_notifier.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString& className, const QString& title, QWidget* parent)
    : QWidget(parent), m_title(title), m_label(new QLabel(this)) {
    setObjectName(className);
    auto* layout = new QVBoxLayout(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this,
            &PlaceholderPage::rebuild);
    rebuild();
}

void PlaceholderPage::rebuild() {
    m_label->setText(QString("%1\n\nThis page is not available in this build yet.").arg(m_title));
    // The colour is read from ThemeColors at each rebuild, so a scheme change shows up on the next
    // pagesRebuild.
    FontConstants::rez_GlobalFontStyle()
        .withSize(16)
        .withColor(ThemeColors::textColor())
        .applyTo(m_label);
}

PushedPlaceholderPage::PushedPlaceholderPage(const QString& routeName, const QString& className,
                                             const QString& title, QWidget* parent)
    : QWidget(parent), m_title(title) {
    setObjectName(routeName);
    // No usage bar: the page it stands in for brings its own.
    m_frame = SecondaryPageFrame::build(this, {0});
    m_frame.body->addWidget(new PlaceholderPage(className, title));
    // Index 0 of the body is the loading view that build adds first, so index 1 is this
    // placeholder; without this call the busy indicator would stay on screen.
    m_frame.body->setCurrentIndex(1);
    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this,
            &PushedPlaceholderPage::rebuild);
    rebuild();
}

void PushedPlaceholderPage::rebuild() {
    m_frame.applyTheme(m_title);
    update();
}
