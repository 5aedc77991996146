#pragma once

class BusyIndicator;
class PageTopBar;
class QStackedWidget;
class QWidget;

// The frame of a page pushed over the main page: the full-window gradient, a top bar with the
// back button and the usage bar at its right end, and a body whose first view is a progress
// indicator.
struct SecondaryPageFrame {
    PageTopBar* topBar = nullptr;
    QStackedWidget* body = nullptr;
    BusyIndicator* loading = nullptr;

    static SecondaryPageFrame build(QWidget* page);
};
