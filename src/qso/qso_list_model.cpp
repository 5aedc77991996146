/*
 * Keeps the whole loaded log and a list of positions into it, one per row, so recordAt(row) is
 * m_all[m_positions[row]]. setRows swaps both lists under a model reset, data gives the card's
 * accessible text, and records copies the shown records out in row order.
 */
#include "qso/qso_list_model.h"

#include "qso/qso_card_painter.h"

QsoListModel::QsoListModel(QObject* parent) : QAbstractListModel(parent) {}

void QsoListModel::setRows(QList<QsoRecord> all, QList<int> positions) {
    // A reset, since both lists change at once; persistent indexes such as the delegate's hover
    // index become invalid.
    beginResetModel();
    m_all = std::move(all);
    m_positions = std::move(positions);
    endResetModel();
}

int QsoListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has no rows.
    return parent.isValid() ? 0 : int(m_positions.size());
}

QVariant QsoListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_positions.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QsoCardPainter::accessibleText(recordAt(index.row()));
    return {};
}

// Example: positions [4, 1] give the log's records 4 and then 1.
QList<QsoRecord> QsoListModel::records() const {
    QList<QsoRecord> out;
    out.reserve(m_positions.size());
    for (int position : m_positions)
        out << m_all.at(position);
    return out;
}
