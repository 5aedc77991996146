#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

class BusyIndicator;
class QToolButton;

// The column of small round buttons at the map's lower right. The buttons' object names are
// their identifiers; each press is reported as `actionRequested(identifier)`, and what it does
// is the page's. The column shows what setState() was last told.
class MapControlButtons : public QWidget {
    Q_OBJECT
public:
    struct State {
        bool tracking = false; // satellite tracking on
        bool updating = false; // a position update runs
        bool satelliteSelected = false;
        bool groundTrack = false; // the ground-track switch
        bool grid = false;        // the grid overlay
        bool pin = false;
        bool previousView = false; // a view to return to after a locator jump
        bool home = false;         // the home position is known
        bool device = false;       // the device position is known
        bool dark = false;
        friend bool operator==(const State&, const State&) = default;
    };

    explicit MapControlButtons(QWidget* parent = nullptr);

    void setState(const State& state);
    const State& state() const { return m_state; }

    // The identifiers, top to bottom.
    static const QStringList& identifiers();
    QToolButton* button(const QString& identifier) const { return m_buttons.value(identifier); }
    // The identifiers of the buttons shown, top to bottom.
    QStringList shownIdentifiers() const;

    // The column's height at most; buttons that do not fit flow into a further column to the
    // left, so that a short window keeps every button clear of the panel above.
    void setMaximumColumnHeight(int height);
    QSize sizeHint() const override;

    static constexpr int kButtonSize = 36;
    static constexpr int kSpacing = 6;
    static constexpr int kIconSize = 20;

signals:
    void actionRequested(const QString& identifier);

protected:
    void changeEvent(QEvent* event) override;

private:
    void apply(bool force);
    void placeButtons();
    int rowsPerColumn() const;
    void setLook(QToolButton* button, int glyph, QRgb colour, double opacity);

    State m_state;
    bool m_applied = false;
    QHash<QString, QToolButton*> m_buttons;
    QHash<QToolButton*, QString> m_looks; // the glyph and colour each button last took
    BusyIndicator* m_progress = nullptr;
    int m_maxHeight = 1 << 20;
};
