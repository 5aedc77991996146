#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QDialog;
class QLabel;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;

// Told when a page or a dialog is pushed over another, or popped to reveal one.
class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(QWidget* route, QWidget* previousRoute) = 0;
    virtual void didPop(QWidget* route, QWidget* previousRoute) = 0;
};

// The page stack of the window: the main page at the bottom, pages pushed over it, and dialogs
// opened through it so that observers know when the main page is covered. Esc and Alt+Left go
// back from a pushed page. A popped page is deleted, which disposes its state.
class Navigator : public QObject {
    Q_OBJECT
public:
    // `host` shows the routes; `root` is the page at the bottom (it is never popped).
    Navigator(QStackedWidget* host, QWidget* root, QObject* parent = nullptr);
    ~Navigator() override;

    // The application's navigator (the last one created), or nullptr before the window exists.
    static Navigator* instance();

    void push(QWidget* page);
    // Pops the top page; false when only the root is left.
    bool pop();
    bool canPop() const { return m_pages.size() > 1; }
    // Opens `dialog` window-modal over the current route; it is a route until it closes, and is
    // deleted then.
    void openDialog(QDialog* dialog);

    QWidget* currentRoute() const;
    QList<QWidget*> routes() const;

    void addObserver(NavigatorObserver* observer);
    void removeObserver(NavigatorObserver* observer);

signals:
    void routesChanged();

private:
    void notifyPush(QWidget* route, QWidget* previous);
    void notifyPop(QWidget* route, QWidget* previous);

    QPointer<QStackedWidget> m_host;
    QList<QPointer<QWidget>> m_pages;   // root first
    QList<QPointer<QWidget>> m_dialogs; // open dialogs, oldest first
    QList<NavigatorObserver*> m_observers;
};

// The top bar of a pushed page: a back button, a title and an optional widget at its right end.
class PageTopBar : public QWidget {
    Q_OBJECT
public:
    explicit PageTopBar(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setBackground(const QColor& color);
    void setForeground(const QColor& color);
    // Puts `widget` at the right end in a slot of `width` pixels.
    void setTrailing(QWidget* widget, int width);
    QToolButton* backButton() const { return m_back; }
    QLabel* titleLabel() const { return m_title; }

signals:
    void backRequested();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QToolButton* m_back;
    QLabel* m_title;
    QHBoxLayout* m_layout;
    QColor m_background;
};
