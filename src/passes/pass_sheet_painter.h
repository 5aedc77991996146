#pragma once

#include "passes/pass_exports.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;

// The export sheet of a pass list, painted rather than built of widgets: a header, one card per
// pass and a footer, laid out once from the records (every card's height is known in advance)
// and painted band by band for the banded PNG capture. A widget sheet of hundreds of cards would
// take seconds to build and gigabytes to grab in one piece.
class PassSheetPainter {
public:
    static constexpr int kWidth = 600;
    static constexpr int kMargin = 24;
    static constexpr int kCardGap = 12;
    static constexpr int kPathBox = 40;
    static constexpr qreal kPixelRatio = 3.0;

    // Reads the scheme (isDarkMode), the clock and the records now; the time-until chips and
    // the export date are those of this moment.
    PassSheetPainter(PassExports::Context context, const QDateTime& now);

    QSize size() const { return QSize(kWidth, int(m_height)); }
    QRectF headerRect() const { return m_header; }
    const QList<QRectF>& cardRects() const { return m_cards; }
    QRectF footerRect() const { return m_footer; }
    // Where card `index` shows the mini compass of its pass (kPathBox square).
    QRectF pathBoxRect(int index) const;
    bool darkScheme() const { return m_dark; }

    // Paints what lies inside `band` (sheet coordinates).
    void paint(QPainter& painter, const QRectF& band) const;

    // The sheet's colours in the scheme it was made in.
    QColor backgroundColor() const;

private:
    struct Cell {
        QString label;
        QString value;
    };
    struct Card {
        QStringList leftChips; // "Pass #", (name,) quality
        QString quality;
        QString name;
        QString timeUntil;
        std::optional<double> aosAzimuth;
        std::optional<double> losAzimuth;
        QList<QList<Cell>> rows;
    };

    static qreal cardHeight(int rows);
    void paintBackground(QPainter& p, const QRectF& band) const;
    void paintHeader(QPainter& p) const;
    void paintCard(QPainter& p, const QRectF& box, int index) const;
    void paintFooter(QPainter& p) const;
    void paintChip(QPainter& p, const QRectF& box, const QString& text, const QColor& ground,
                   const QColor& ink) const;
    qreal chipWidth(const QString& text) const;
    void paintSatelliteIcon(QPainter& p, const QPointF& centre, qreal size) const;

    PassExports::Context m_context;
    bool m_dark = false;
    QString m_title;
    QString m_count;
    QString m_start;
    QString m_end;
    QString m_exportDate;
    QList<Card> m_cardTexts;
    QRectF m_header;
    QList<QRectF> m_cards;
    QRectF m_footer;
    qreal m_height = 0;

    QFont m_titleFont;
    QFont m_textFont;
    QFont m_boldFont;
    QFont m_chipFont;
    QFont m_footerFont;
    QColor m_cardColor;
    QColor m_inputColor;
    QColor m_labelColor;
    QColor m_valueColor;
};
