/*
 * Lays out a pushed page as a Background holding a column with a top bar over a stacked body. The
 * first entry of the body is a loading view at index 0; callers add their content after it and
 * switch the index. applyTheme uses the topBar and loading members that build fills in, so it must
 * run only after build.
 */
#include "app/shell/secondary_page_frame.h"

#include "app/theme/background.h"
#include "app/theme/theme_colors.h"
#include "app/widgets/api_hit_counter_bar.h"

#include "platform/busy_indicator.h"
#include "platform/navigator.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

SecondaryPageFrame SecondaryPageFrame::build(QWidget* page, Options options) {
    SecondaryPageFrame frame;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* ground = new Background(nullptr, page);
    outer->addWidget(ground);
    auto* inner = new QWidget(ground);
    ground->setChild(inner);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    frame.topBar = new PageTopBar(inner);
    // Only a positive width adds the usage bar; a width of 0, as the placeholder passes, gives a
    // top bar without one.
    if (options.usageBarWidth > 0)
        frame.topBar->setTrailing(new ApiHitCounterBar(frame.topBar), options.usageBarWidth);
    column->addWidget(frame.topBar);

    frame.body = new QStackedWidget(inner);
    column->addWidget(frame.body, 1);
    // Added first, so it takes index 0 and is the entry the body shows until a caller changes the
    // index.
    auto* loadingView = new QWidget(frame.body);
    frame.loading = buildLoadingView(loadingView);
    frame.body->addWidget(loadingView);
    return frame;
}

// An empty caption gives only a centred indicator and leaves captionLabel untouched. Otherwise the
// indicator and a wrapped caption, 14 px apart, sit between two stretches, and the label is handed
// back through captionLabel when that pointer is not null.
BusyIndicator* SecondaryPageFrame::buildLoadingView(QWidget* view, int diameter,
                                                    const QString& caption, QLabel** captionLabel) {
    auto* layout = new QVBoxLayout(view);
    auto* indicator = new BusyIndicator(diameter, view);
    if (caption.isEmpty()) {
        layout->addWidget(indicator, 0, Qt::AlignCenter);
        return indicator;
    }
    layout->addStretch(1);
    layout->addWidget(indicator, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    auto* text = new QLabel(caption, view);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch(1);
    if (captionLabel)
        *captionLabel = text;
    return indicator;
}

void SecondaryPageFrame::applyTheme(const QString& title) const {
    topBar->setTitle(title);
    topBar->setBackground(ThemeColors::appBarColor());
    topBar->setForeground(Qt::white);
    // The title text is always white; the indicator is light blue in the dark scheme and white in
    // the light.
    loading->setColor(isDarkMode ? QColor(0xFF64B4FF) : QColor(0xFFFFFFFF));
}
