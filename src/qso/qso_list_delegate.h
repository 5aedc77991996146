#pragma once

#include "qso/qso_card_painter.h"

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

// Paints the QSO list's cards through the one card painter and answers their two buttons: the
// tooltips, the hover, and a click, which it passes on as a row. No widget per card, and one
// size for every row, so the view never measures a row.
class QsoListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kSideMargin = 12;
    static constexpr int kGap = 8;

    explicit QsoListDelegate(QObject* parent = nullptr);

    // The painter again, in the current scheme.
    void rebuild();

    // The card's box inside a row's rectangle.
    static QRectF cardRect(const QRect& rowRect);
    static int rowHeight() { return int(QsoCardPainter::kHeight) + kGap; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    static inline const QString editTip = QStringLiteral("Edit QSO");
    static inline const QString deleteTip = QStringLiteral("Delete QSO");

signals:
    void editRequested(int row);
    void deleteRequested(int row);
    // The view repaints the row whose hovered button changed.
    void hoverChanged(const QModelIndex& index);

private:
    QsoCardPainter m_painter;
    QPersistentModelIndex m_hoverIndex;
    QsoCardPainter::Button m_hover = QsoCardPainter::Button::None;
    QsoCardPainter::Button m_pressed = QsoCardPainter::Button::None;
};
