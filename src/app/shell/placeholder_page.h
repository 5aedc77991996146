#pragma once

#include "app/shell/secondary_page_frame.h"

#include <QWidget>

class QLabel;

// A tab page that wants to know whether its tab is the one shown (the map tab's page).
class TabVisibilityListener {
public:
    virtual ~TabVisibilityListener() = default;
    virtual void setIsVisible(bool visible) = 0;
};

// Stands in the tab stack for a page that is not part of this build yet; it names the page.
class PlaceholderPage : public QWidget, public TabVisibilityListener {
    Q_OBJECT
public:
    PlaceholderPage(const QString& className, const QString& title, QWidget* parent = nullptr);
    QString title() const { return m_title; }
    // The map tab's page is told whether its tab is the one shown.
    void setIsVisible(bool visible) override { m_isVisible = visible; }
    bool isVisibleTab() const { return m_isVisible; }
    void rebuild();

private:
    QString m_title;
    QLabel* m_label;
    bool m_isVisible = false;
};

// A placeholder pushed over the main page in the frame of every pushed page (top bar with the
// back button), standing in for a page that is not part of this build yet.
class PushedPlaceholderPage : public QWidget {
    Q_OBJECT
public:
    PushedPlaceholderPage(const QString& routeName, const QString& className, const QString& title,
                          QWidget* parent = nullptr);
    void rebuild();

private:
    QString m_title;
    SecondaryPageFrame m_frame;
};
