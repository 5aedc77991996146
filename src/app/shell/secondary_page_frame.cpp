#include "app/shell/secondary_page_frame.h"

#include "app/widgets/api_hit_counter_bar.h"
#include "app/theme/globaldata.h"

#include "platform/busy_indicator.h"
#include "platform/navigator.h"

#include <QStackedWidget>
#include <QVBoxLayout>

SecondaryPageFrame SecondaryPageFrame::build(QWidget* page) {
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
    frame.topBar->setTrailing(new ApiHitCounterBar(frame.topBar), 100);
    column->addWidget(frame.topBar);

    frame.body = new QStackedWidget(inner);
    column->addWidget(frame.body, 1);
    auto* loadingView = new QWidget(frame.body);
    auto* loadingLayout = new QVBoxLayout(loadingView);
    frame.loading = new BusyIndicator(36, loadingView);
    loadingLayout->addWidget(frame.loading, 0, Qt::AlignCenter);
    frame.body->addWidget(loadingView);
    return frame;
}
