#include "app/shell/placeholder_page.h"

#include "app/theme/theme_colors.h"
#include "app/theme/font_constants.h"

#include "platform/rebuild_notifier.h"

#include <QLabel>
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
    FontConstants::rez_GlobalFontStyle()
        .withSize(16)
        .withColor(ThemeColors::textColor())
        .applyTo(m_label);
}
