#pragma once

#include "app/alerts/notification_model.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cmath>

class QPainter;

// The printable sheet of the scheduled-alert list: a header with the count and the export date,
// one card per alert with its conflict bar and its times in UTC, and a footer. Laid out once from
// the alerts (every card's height is known before anything is painted) and painted band by band
// for the banded PNG capture, so a long list never exists as one image or as a tree of widgets.
class AlertSheetPainter {
public:
    static constexpr int kWidth = 600;
    static constexpr int kMargin = 24;
    static constexpr int kCardGap = 12;
    static constexpr int kCompassSize = 30;
    static constexpr qreal kPixelRatio = 3.0;
    // Pixels painted and encoded per turn of the event loop. The cards' gradients compress
    // slowly, so a band of the capture's default size held the window for over 100 ms on a busy
    // machine; half of it keeps each turn near the pass sheet's.
    static constexpr qint64 kBandBytes = 1024 * 1024;

    // What one card says, worked out when the sheet is laid out.
    struct Card {
        QString level;         // the conflict level with the entry before it
        QStringList leftChips; // "#n", the name, "Max: …°", the quality
        QString quality;
        QStringList rightChips; // the UTC date, the countdown, "UTC Time"
        bool twoChipRows = false;
        double aosAzimuth = 0;
        double losAzimuth = 0;
        QStringList aosLines;      // the UTC AOS time, its azimuth and direction, "TX: …"
        QStringList losLines;      // likewise for LOS, "RX: …"
        QStringList durationLines; // the duration, "Mode: …", "Tone: …"
    };

    // Reads the scheme (isDarkMode) now; the countdowns and the export date are those of `now`.
    AlertSheetPainter(QList<ScheduledNotification> alerts, const QDateTime& now);

    QSize size() const { return QSize(kWidth, int(std::ceil(m_height))); }
    bool darkScheme() const { return m_dark; }
    QString countText() const { return m_count; }
    QString exportDateText() const { return m_exportDate; }
    QRectF headerRect() const { return m_header; }
    QRectF footerRect() const { return m_footer; }
    const QList<QRectF>& cardRects() const { return m_cardRects; }
    const QList<Card>& cards() const { return m_cards; }

    // "1 Active Alert", "2 Active Alerts".
    static QString activeAlertText(int count);

    // Paints what lies inside `band` (sheet coordinates).
    void paint(QPainter& painter, const QRectF& band) const;

private:
    void paintBackground(QPainter& p, const QRectF& band) const;
    void paintHeader(QPainter& p) const;
    void paintCard(QPainter& p, const QRectF& box, const Card& card) const;
    void paintFooter(QPainter& p) const;
    void paintChip(QPainter& p, const QRectF& box, const QString& text, const QColor& ground,
                   const QColor& ink) const;
    qreal chipWidth(const QString& text) const;
    qreal chipsWidth(const QStringList& chips) const;
    void paintBell(QPainter& p, const QRectF& box) const;
    void paintSatellite(QPainter& p, const QPointF& centre, qreal size) const;

    bool m_dark = false;
    QString m_count;
    QString m_exportDate;
    QList<Card> m_cards;
    QList<QRectF> m_cardRects;
    QRectF m_header;
    QRectF m_footer;
    qreal m_height = 0;

    QFont m_titleFont;
    QFont m_countFont;
    QFont m_textFont;
    QFont m_boldFont;
    QFont m_chipFont;
    QFont m_footerFont;
    QColor m_panelColor;
    QColor m_titleColor;
    QColor m_textColor;
};
