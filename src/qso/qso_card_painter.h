#pragma once

#include "qso/qso_record.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// One QSO card, painted rather than built of widgets, for the list and for the export sheet
// alike: the callsign, satellite and "Added:" chips on the top line (with the edit and delete
// buttons in the list), and below a panel of detail rows in two columns. Every card has the same
// height whatever its record holds (the left column always has four rows, the right at most
// four; chips and values are cut with an ellipsis), so a list of any length is laid out without
// measuring a card.
class QsoCardPainter {
public:
    static constexpr qreal kHeight = 158;
    static constexpr qreal kButton = 28;

    enum class Button { None, Edit, Delete };

    struct Row {
        QString label;
        QString value;
    };

    // Reads the scheme (isDarkMode) now; a painter paints in the scheme it was made in.
    QsoCardPainter();

    // Paints `record` filling `box` (kHeight tall); `buttons` adds the edit and delete buttons,
    // `hovered` the one under the pointer, `focused` a ring round the card.
    void paint(QPainter& painter, const QRectF& box, const QsoRecord& record, bool buttons,
               Button hovered = Button::None, bool focused = false) const;

    static QRectF editButtonRect(const QRectF& box);
    static QRectF deleteButtonRect(const QRectF& box);
    static Button buttonAt(const QRectF& box, const QPointF& point);

    // One detail row: a small label, a 4 px gap, the value in bold cut with an ellipsis.
    static Row _buildDetailRow(const QString& label, const QString& value) {
        return {label, value};
    }
    // "Grid:", "Date:", "Time:", "Mode:".
    static QList<Row> leftRows(const QsoRecord& record);
    // "TX:", "RX:", then "My Call:" and "My Grid:" when they are not empty.
    static QList<Row> rightRows(const QsoRecord& record);
    // What the card shows, as one text for screen readers.
    static QString accessibleText(const QsoRecord& record);

    bool darkScheme() const { return m_dark; }

private:
    void paintChips(QPainter& p, const QRectF& line, const QsoRecord& record) const;
    void paintRows(QPainter& p, const QRectF& column, const QList<Row>& rows) const;
    void paintButton(QPainter& p, const QRectF& box, Button which, bool hovered) const;

    bool m_dark;
    QFont m_callsignFont;
    QFont m_satelliteFont;
    QFont m_addedFont;
    QFont m_labelFont;
    QFont m_valueFont;
    QColor m_card;
    QColor m_panel;
    QColor m_border;
    QColor m_label;
    QColor m_value;
    QColor m_callsignGround;
    QColor m_callsignInk;
};
