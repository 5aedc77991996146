#pragma once

#include <QAbstractListModel>
#include <QLineEdit>
#include <QStringList>
#include <QToolButton>

class QCompleter;
class QMenu;

// The One-Sat selector: a 28 px box showing the chosen satellite (or a dimmer "Select
// Satellite") that opens a menu of the enabled satellites with radio marks. The name cannot be
// typed; only the menu sets it.
class SatelliteSelector : public QToolButton {
    Q_OBJECT
public:
    static inline const QString hintText = QStringLiteral("Select Satellite");
    static inline const QString noneEnabledText = QStringLiteral("No satellites enabled");
    static constexpr int kHeight = 28;
    static constexpr int kMenuMaxHeight = 300;

    explicit SatelliteSelector(QWidget* parent = nullptr);

    // The menu's entries, in order; the current name stays as it is.
    void setSatellites(const QStringList& names);
    QStringList satellites() const { return m_names; }
    // The name shown; empty shows the hint.
    void setCurrent(const QString& name);
    QString current() const { return m_current; }

    // The menu as it stands (rebuilt whenever the list or the selection changes).
    QMenu* satelliteMenu() const { return m_menu; }
    void applyTheme();

    QSize sizeHint() const override;

signals:
    // A name chosen in the menu.
    void satelliteChosen(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildMenu();

    QStringList m_names;
    QString m_current;
    QMenu* m_menu;
    class QActionGroup* m_group = nullptr;
};

// The suggestions of the duration field: the 72 durations, matched by their number ("1" offers
// 1 and 10 to 19) and shown as "1 hour", "2 hours"…
class DurationOptionsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    static QString label(int hours);
};

// The duration field: an editable 28 px field with the suggestion list (all 72 while the field
// is empty, at most 120 × 200 px). The page follows its text through textChanged().
class DurationField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kPopupMaxWidth = 120;
    static constexpr int kPopupMaxHeight = 200;

    explicit DurationField(QWidget* parent = nullptr);
    QCompleter* suggestions() const { return m_completer; }
    // Opens the suggestion list for the text as it stands.
    void showSuggestions();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QCompleter* m_completer;
};
