#pragma once

#include "qso/qso_card_painter.h"
#include "qso/qso_record.h"

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

// The QSO list's export sheet (_buildExportOverlay): a header, one card per record
// (_buildExportQsoCard, the list's card without its buttons) each followed by a 6 px gap, and a
// footer, 600 logical pixels wide. It is never shown: every card has the same height, so the
// sheet knows each card's place before anything is painted, and the capture paints it band by
// band.
class QsoSheetPainter {
public:
    static constexpr int kWidth = 600;
    static constexpr qreal kMargin = 16;
    static constexpr qreal kCardGap = 6;

    // Reads the scheme (isDarkMode) now; `now` gives the export date.
    QsoSheetPainter(QList<QsoRecord> records, const QDateTime& now);

    QSize size() const;
    QRectF headerRect() const { return m_header; }
    QRectF cardRect(int index) const;
    QRectF footerRect() const;
    int count() const { return int(m_records.size()); }
    QString countText() const { return m_count; }
    QString exportDate() const { return m_exportDate; }
    bool darkScheme() const { return m_cards.darkScheme(); }

    // Paints what lies inside `band` (sheet coordinates).
    void paint(QPainter& painter, const QRectF& band) const;
    // One card of the sheet: the list's card of the record, without its buttons.
    void _buildExportQsoCard(QPainter& painter, int index) const;

private:
    void paintBackground(QPainter& p, const QRectF& band) const;
    void paintHeader(QPainter& p) const;
    void paintFooter(QPainter& p) const;
    void paintRadioIcon(QPainter& p, const QPointF& centre, qreal size) const;
    void paintSatelliteIcon(QPainter& p, const QPointF& centre, qreal size) const;

    QList<QsoRecord> m_records;
    QsoCardPainter m_cards;
    QString m_count;
    QString m_exportDate;
    QRectF m_header;
    qreal m_cardsTop = 0;
    QFont m_titleFont;
    QFont m_textFont;
    QFont m_boldFont;
    QFont m_footerFont;
    QColor m_box;
    QColor m_ink;
    QColor m_muted;
};
