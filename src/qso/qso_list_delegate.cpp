/*
 * Draws each list row as a card through one QsoCardPainter and turns mouse events over the card's
 * two buttons into hover state and into edit or delete requests that carry the row number.
 * cardRect is the single geometry shared by painting, hit-testing and tooltips, so all three agree
 * on where a button lies. Hover is kept as a persistent index plus a button, and a press as the
 * button pressed, both carried across events from the view.
 */
#include "qso/qso_list_delegate.h"

#include "qso/qso_list_model.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

QsoListDelegate::QsoListDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void QsoListDelegate::rebuild() {
    // A newly constructed painter takes up the current scheme; the view has to be repainted
    // afterwards to show it.
    m_painter = QsoCardPainter();
}

QRectF QsoListDelegate::cardRect(const QRect& rowRect) {
    // Example: a row 300 wide at top 80 gives a card at x + 12, y 84, width 276 and height
    // kHeight; with a row height of kHeight + 8 this leaves 4 pixels above and below. The width is
    // clamped at zero for very narrow rows.
    return QRectF(rowRect.left() + kSideMargin, rowRect.top() + kGap / 2.0,
                  std::max(0, rowRect.width() - 2 * kSideMargin), QsoCardPainter::kHeight);
}

void QsoListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const auto* model = qobject_cast<const QsoListModel*>(index.model());
    // A row from another model, or one that is no longer in range, is left unpainted.
    if (!model || index.row() >= model->rowCount())
        return;
    // Only the hovered row passes its hovered button; every other row paints none.
    const QsoCardPainter::Button hovered =
        m_hoverIndex == index ? m_hover : QsoCardPainter::Button::None;
    m_painter.paint(*painter, cardRect(option.rect), model->recordAt(index.row()), true, hovered,
                    option.state.testFlag(QStyle::State_HasFocus));
}

QSize QsoListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The width is the view's: a list row is always as wide as the viewport.
    return QSize(2 * kSideMargin + 200, rowHeight());
}

bool QsoListDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    const QEvent::Type type = event->type();
    // Only mouse events are handled; every other event is left to the view.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseMove && type != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QsoCardPainter::Button at =
        QsoCardPainter::buttonAt(cardRect(option.rect), mouse->position());
    // Signals are sent only when the row or the button changes. The previous row is repainted too,
    // so its highlight clears. Returning false leaves normal move handling to the view.
    if (type == QEvent::MouseMove) {
        if (m_hoverIndex != index || m_hover != at) {
            const QPersistentModelIndex previous = m_hoverIndex;
            m_hoverIndex = index;
            m_hover = at;
            if (previous.isValid() && previous != index)
                emit hoverChanged(previous);
            emit hoverChanged(index);
        }
        return false;
    }
    // A press with another button, or a press outside both buttons, forgets any pending press and
    // goes to the view.
    if (mouse->button() != Qt::LeftButton || at == QsoCardPainter::Button::None) {
        m_pressed = QsoCardPainter::Button::None;
        return false;
    }
    // A double click counts as a press, so a quick second click on a button still completes a
    // click on release.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        m_pressed = at;
        return true;
    }
    // A click: pressed and released on the same button.
    const bool click = m_pressed == at;
    // The press is forgotten before any signal is sent, so a slot that reloads the list finds no
    // stale state.
    m_pressed = QsoCardPainter::Button::None;
    if (click) {
        // None was excluded above, so any other button here is Delete.
        if (at == QsoCardPainter::Button::Edit)
            emit editRequested(index.row());
        else
            emit deleteRequested(index.row());
    }
    // A release over a button is consumed even when it ends no click.
    return true;
}

bool QsoListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Help events other than tooltips go to the base delegate.
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QRectF card = cardRect(option.rect);
    // Each tooltip is tied to its button's rectangle, so the tip closes once the pointer leaves
    // that button.
    switch (QsoCardPainter::buttonAt(card, event->pos())) {
    case QsoCardPainter::Button::Edit:
        QToolTip::showText(event->globalPos(), editTip, view->viewport(),
                           QsoCardPainter::editButtonRect(card).toAlignedRect());
        return true;
    case QsoCardPainter::Button::Delete:
        QToolTip::showText(event->globalPos(), deleteTip, view->viewport(),
                           QsoCardPainter::deleteButtonRect(card).toAlignedRect());
        return true;
    case QsoCardPainter::Button::None:
        break;
    }
    // Outside the buttons, any tip is hidden; returning true keeps the base handler from showing a
    // row tooltip.
    QToolTip::hideText();
    event->ignore();
    return true;
}
