#pragma once

#include <QPointer>
#include <QWidget>

class MasterPage;
class Navigator;
class QScreen;
class QStackedWidget;
#include "app/shell/first_time_dialog.h"

// Wraps the main page and shows the first-time dialog 500 ms after the first frame while
// "first_time_launch" is true.
class HomeWrapper : public QWidget {
    Q_OBJECT
public:
    explicit HomeWrapper(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }
    // The dialog this wrapper opened, if it is open.
    FirstTimeDialog* firstTimeDialog() const { return m_dialog; }

    static constexpr int kDialogDelayMs = 500;

signals:
    // The first-time check is over: no dialog was due, or the dialog has closed. Messages meant
    // for the start wait for this, so that the dialog does not hide them.
    void firstTimeCheckDone();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void checkFirstTime();

    QWidget* m_child;
    bool m_checkScheduled = false;
    QPointer<FirstTimeDialog> m_dialog;
};

// The root: the window, its title and theme, the navigator and its observers.
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget* parent = nullptr);
    ~MyApp() override;

    // The task-switcher title: the Arabic name while the interface is English, and the reverse.
    static QString applicationTitle();

    // The size the window opens at where the screen has room for it.
    static constexpr QSize kPreferredSize{1100, 780};
    // The smallest the window may become; smaller still on a screen that has less room.
    static constexpr QSize kMinimumSize{720, 480};

    // Sizes the window from the available area of `screen` (never larger, frame included) and
    // centres it there.
    void fitToScreen(QScreen* screen);

    MasterPage* masterPage() const { return m_master; }
    HomeWrapper* homeWrapper() const { return m_home; }
    Navigator* navigator() const { return m_navigator; }

public slots:
    void rebuild();
    // Shows the window in front of the others (a second start asked for it).
    void bringToFront();

private:
    void _onThemeChanged();
    void _handleAppResumed();
    void onApplicationStateChanged(Qt::ApplicationState state);

    QStackedWidget* m_host = nullptr;
    HomeWrapper* m_home = nullptr;
    MasterPage* m_master = nullptr;
    Navigator* m_navigator = nullptr;
};
