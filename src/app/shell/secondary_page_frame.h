#pragma once

#include <QString>

class BusyIndicator;
class PageTopBar;
class QLabel;
class QStackedWidget;
class QWidget;

// The frame of a page pushed over the main page: the full-window gradient, a top bar with the
// back button and, at its right end, the usage bar, and a body whose first view is the loading
// view. Every pushed page is built on it, so their bars and loading views look alike.
struct SecondaryPageFrame {
    PageTopBar* topBar = nullptr;
    QStackedWidget* body = nullptr;
    BusyIndicator* loading = nullptr;

    struct Options {
        int usageBarWidth = 100; // 0: no usage bar
    };

    static SecondaryPageFrame build(QWidget* page, Options options);
    static SecondaryPageFrame build(QWidget* page) { return build(page, Options()); }

    // A progress indicator centred in `view`, over `caption` when there is one (the label is
    // answered through `captionLabel`). Pages that load before they show use it too.
    static BusyIndicator* buildLoadingView(QWidget* view, int diameter = 36,
                                           const QString& caption = QString(),
                                           QLabel** captionLabel = nullptr);

    // The bar and the indicator in the current scheme, under `title`.
    void applyTheme(const QString& title) const;
};
