/*
 * Provides the two search form inputs: a satellite picker and a duration field with suggestions.
 * SatelliteSelector is a tool button that opens a menu holding one checkable, exclusive action per
 * satellite name, and it paints itself as a rounded input box showing the current name or a hint,
 * plus an arrow. setSatellites rebuilds the menu only when the list changes. Choosing an entry
 * calls setCurrent, which checks and bolds the matching action in place, and then emits
 * satelliteChosen. DurationField is a line edit whose completer draws on DurationOptionsModel, a
 * fixed list of 1 to 72 hours, and it shows every option when the field is empty.
 */
#include "passes/pass_form_fields.h"

#include "app/theme/font_constants.h"
#include "app/theme/theme_colors.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QCompleter>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>

SatelliteSelector::SatelliteSelector(QWidget* parent)
    : QToolButton(parent), m_menu(new QMenu(this)) {
    setObjectName("satelliteSelector");
    setAccessibleName(QStringLiteral("Satellite"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setPopupMode(QToolButton::InstantPopup);
    setMenu(m_menu);
    m_menu->setAccessibleName(QStringLiteral("Satellites"));
    // A long list scrolls inside the menu rather than running off the screen.
    m_menu->setStyleSheet(QString("QMenu { menu-scrollable: 1; }"));
    m_menu->setMaximumHeight(kMenuMaxHeight);
    rebuildMenu();
}

QSize SatelliteSelector::sizeHint() const {
    return QSize(160, kHeight);
}

void SatelliteSelector::setSatellites(const QStringList& names) {
    // If the list is unchanged, the existing actions and their check marks are kept and nothing is
    // rebuilt.
    if (names == m_names)
        return;
    m_names = names;
    rebuildMenu();
}

void SatelliteSelector::setCurrent(const QString& name) {
    if (name == m_current)
        return;
    m_current = name;
    // When nothing is selected, the accessible description falls back to the hint text.
    setAccessibleDescription(name.isEmpty() ? hintText : name);
    // Marked in place: the action being triggered may be the one that calls this.
    for (QAction* action : m_menu->actions()) {
        if (!action->isCheckable())
            continue;
        const bool selected = action->text() == m_current;
        action->setChecked(selected);
        QFont font = action->font();
        font.setBold(selected);
        action->setFont(font);
    }
    update();
}

void SatelliteSelector::rebuildMenu() {
    // The old entries go on the next turn of the event loop, never inside their own signal.
    for (QAction* action : m_menu->actions()) {
        m_menu->removeAction(action);
        action->deleteLater();
    }
    // For an empty list the menu holds one disabled entry, and the function returns before any
    // action group is created.
    if (m_names.isEmpty()) {
        QAction* none = m_menu->addAction(noneEnabledText);
        none->setEnabled(false);
        return;
    }
    // The previous group is scheduled for deletion, and a new group owned by the menu makes the
    // new entries exclusive.
    if (m_group)
        m_group->deleteLater();
    auto* group = new QActionGroup(m_menu);
    m_group = group;
    group->setExclusive(true);
    for (const QString& name : std::as_const(m_names)) {
        QAction* action = m_menu->addAction(name);
        action->setCheckable(true);
        action->setActionGroup(group);
        const bool selected = name == m_current;
        action->setChecked(selected);
        if (selected) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
        }
        // Each lambda captures its own name by value, so every action reports the satellite it
        // shows.
        connect(action, &QAction::triggered, this, [this, name] {
            setCurrent(name);
            emit satelliteChosen(name);
        });
    }
}

void SatelliteSelector::applyTheme() {
    FontConstants::rez_GlobalFontStyle()
        .withSize(13)
        .withWeight(QFont::Normal)
        .withColor(ThemeColors::textColor())
        .applyTo(this);
    update();
}

void SatelliteSelector::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The rectangle is inset by half a pixel so the 1-pixel pen lands on whole pixels rather than
    // being blurred across two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hasFocus() ? ThemeColors::accentColor() : ThemeColors::hintColor(), 1));
    p.setBrush(ThemeColors::inputBackgroundColor());
    p.drawRoundedRect(box, 6, 6);
    const bool none = m_current.isEmpty();
    p.setPen(none ? ThemeColors::hintColor() : ThemeColors::textColor());
    p.setFont(font());
    // The text area leaves 10 px on the left and 26 px on the right for the arrow, and text that
    // does not fit is cut off with an ellipsis.
    const QRect textRect = rect().adjusted(10, 0, -26, 0);
    p.drawText(
        textRect, Qt::AlignVCenter | Qt::AlignLeft,
        fontMetrics().elidedText(none ? hintText : m_current, Qt::ElideRight, textRect.width()));
    // The drop-down arrow.
    const QPointF c(width() - 14, height() / 2.0);
    QPainterPath arrow;
    arrow.moveTo(c.x() - 5, c.y() - 2.5);
    arrow.lineTo(c.x() + 5, c.y() - 2.5);
    arrow.lineTo(c.x(), c.y() + 3.5);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeColors::textColor());
    p.drawPath(arrow);
}

int DurationOptionsModel::rowCount(const QModelIndex& parent) const {
    // The model is a flat list: only the invalid root index has rows, 72 of them.
    return parent.isValid() ? 0 : 72;
}

QString DurationOptionsModel::label(int hours) {
    return QString::number(hours) +
           (hours == 1 ? QStringLiteral(" hour") : QStringLiteral(" hours"));
}

QVariant DurationOptionsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= 72)
        return {};
    // Row 0 is 1 hour and row 71 is 72 hours.
    const int hours = index.row() + 1;
    // The list shows the label; matching and the text put into the field use the number.
    if (role == Qt::DisplayRole)
        return label(hours);
    if (role == Qt::EditRole)
        return QString::number(hours);
    return {};
}

DurationField::DurationField(QWidget* parent)
    : QLineEdit(parent), m_completer(new QCompleter(this)) {
    setObjectName("durationField");
    setAccessibleName(QStringLiteral("Duration (hours)"));
    setPlaceholderText(QStringLiteral("1-72"));
    setInputMethodHints(Qt::ImhDigitsOnly);
    setText(QStringLiteral("6"));
    m_completer->setModel(new DurationOptionsModel(m_completer));
    // Matching uses the bare number and only its start. Typing "1" therefore offers 1 and 10
    // through 19, which is 11 entries, and the popup shows 8 of them at a time.
    m_completer->setCompletionRole(Qt::EditRole);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseSensitive);
    m_completer->setFilterMode(Qt::MatchStartsWith);
    m_completer->setMaxVisibleItems(8);
    m_completer->popup()->setMaximumSize(kPopupMaxWidth, kPopupMaxHeight);
    m_completer->popup()->setAccessibleName(QStringLiteral("Duration suggestions"));
    setCompleter(m_completer);
    // The completer offers nothing for an empty field by itself: then every duration is shown.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty())
            showSuggestions();
    });
}

void DurationField::showSuggestions() {
    // A hidden field shows no popup.
    if (!isVisible())
        return;
    // The current text is the prefix, so an empty field matches all 72 durations.
    m_completer->setCompletionPrefix(text());
    // If nothing matches, for example "80", no popup is shown.
    if (m_completer->completionCount() == 0)
        return;
    // The popup is placed just below the field and kept at the fixed maximum width.
    QRect at(0, height(), kPopupMaxWidth, 0);
    m_completer->complete(at);
    m_completer->popup()->setFixedWidth(kPopupMaxWidth);
}

void DurationField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The popup opens only for an empty field, since typed text already drives the completer.
    if (text().isEmpty())
        showSuggestions();
}

void DurationField::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (text().isEmpty())
        showSuggestions();
}
