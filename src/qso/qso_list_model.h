#pragma once

#include "qso/qso_record.h"

#include <QAbstractListModel>
#include <QList>

// The records the QSO list shows: positions into the whole log as loaded, so that filtering a
// long log moves numbers, not records, and every row knows which contact of the log it is.
class QsoListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit QsoListModel(QObject* parent = nullptr);

    // Shows the records of `all` at `positions`, in that order.
    void setRows(QList<QsoRecord> all, QList<int> positions);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The card's text for screen readers (display and accessible text).
    QVariant data(const QModelIndex& index, int role) const override;

    const QsoRecord& recordAt(int row) const { return m_all.at(m_positions.at(row)); }
    // The record's position in the log as loaded.
    int positionAt(int row) const { return m_positions.at(row); }
    const QList<int>& positions() const { return m_positions; }
    QList<QsoRecord> records() const;

private:
    QList<QsoRecord> m_all;
    QList<int> m_positions;
};
