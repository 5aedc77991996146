#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;

// One item of the bottom navigation bar: a white glyph in a circle above its label.
class BottomNavItem : public QAbstractButton {
    Q_OBJECT
public:
    BottomNavItem(int index, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_index;
    bool m_selected = false;
};

// The main page: top bar, the six tab pages in an indexed stack, and the bottom bar.
class MasterPage : public QWidget {
    Q_OBJECT
public:
    // The tabs, by their place in the stack and in the bottom bar.
    enum Tab : int { Map = 0, OneSat, ManySats, NewQso, MySettings, About };
    static constexpr int kTabCount = 6;

    explicit MasterPage(QWidget* parent = nullptr);
    ~MasterPage() override;

    // Label of a tab in the current language.
    static QString tabLabel(int index);
    // The page view of a tab; any index outside 0 to 5 gives the "One Sat" page.
    QWidget* _buildPage(int index);

    int currentIndex() const { return _currentIndex; }
    // What a tap on a bottom-bar item does.
    void selectTab(int index);
    // The page of a tab. Pages of the tabs not shown at start are built right after the first
    // frame; asking for one builds it at once.
    QWidget* page(int index);
    bool isPageBuilt(int index) const { return index >= 0 && index < kTabCount && m_pages[index]; }

    QLabel* titleLabel() const { return m_title; }
    QToolButton* languageButton() const { return m_flag; }
    QWidget* usageBarSlot() const { return m_usageSlot; }
    QWidget* topBar() const { return m_topBar; }
    BottomNavItem* navItem(int index) const { return m_items.value(index); }

public slots:
    void rebuild();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _onThemeChanged();
    void onLanguagePressed();
    void applyMapVisibility();
    QWidget* ensurePage(int index);
    void keepBottomBarLastInTabOrder();
    void buildRemainingPages();

    int _currentIndex = Map;
    QWidget* m_topBar = nullptr;
    QWidget* m_usageSlot = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_flag = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_slots[kTabCount] = {};
    QWidget* m_pages[kTabCount] = {};
    bool m_waitingForFirstFrame = false;
    QWidget* m_bottomBar = nullptr;
    QList<BottomNavItem*> m_items;
};
