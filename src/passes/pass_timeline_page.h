#pragma once

#include "app/export/export_runner.h"
#include "app/export/stale_file_sweep.h"
#include "app/n2yo/n2yo_service.h"
#include "passes/timeline_layout.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class BusyIndicator;
class PageTopBar;
class QLabel;
class QStackedWidget;
class QToolButton;
class TimelinePainter;
class ZoomPanView;

// The passes of a Many-Sats search on a time chart: one row per satellite, one bar per pass
// across the search window, coloured by quality and outlined in the satellite's colour. The
// chart can be zoomed and dragged and shared as a PNG image of the whole canvas at ×5, written
// band by band so that even a 72-hour chart of 50 rows never needs its whole image in memory.
// The page only reads the passes it is given.
class PassTimelinePage : public QWidget {
    Q_OBJECT
public:
    PassTimelinePage(PassRecordList passes, QString location, QDateTime startTime,
                     QDateTime endTime, QWidget* parent = nullptr);
    ~PassTimelinePage() override;

    static constexpr int kMessageDurationMs = 3000;
    static constexpr qreal kPixelRatio = 5.0;

    const PassRecordList& passes() const { return m_passes; }
    QString location() const { return m_location; }
    QDateTime startTime() const { return m_startTime; }
    QDateTime endTime() const { return m_endTime; }

    // "Timeline 01/03/25 14:37 - 01/03/25 20:37".
    static QString title(const QDateTime& startTime, const QDateTime& endTime);
    // The share text: the location, the period and the number of records given.
    static QString shareText(const QString& location, const QDateTime& startTime,
                             const QDateTime& endTime, int totalPasses);
    static QString exportFileName(const QDateTime& now);
    static QString exportFailureMessage(const QString& error);
    static StaleFileSweep::Pattern sweepPattern();

    // Shares the whole chart as a PNG image; ignored while an export runs.
    void _exportTimeline();
    bool isExporting() const { return _isExporting; }

    const QHash<QString, QColor>& satelliteColorMap() const { return _satelliteColorMap; }
    const QList<TimelineRow>& passesBySatellite() const { return _passesBySatellite; }

    PageTopBar* topBar() const { return m_topBar; }
    QToolButton* shareButton() const { return m_shareButton; }
    BusyIndicator* progressIndicator() const { return m_progress; }
    // The chart view, or nullptr when there is nothing to chart.
    ZoomPanView* chartView() const { return m_chartView; }
    // The chart itself: the box of the canvas's size that the capture paints.
    QWidget* chart() const { return _timelineKey; }
    QLabel* emptyLabel() const { return m_emptyLabel; }
    // The value of an info item: "Location", "Passes" or "Satellites".
    QString infoValue(const QString& label) const;
    QStringList legendLabels() const;
    // The canvas in logical pixels, with or without rows.
    QSizeF canvasSize() const;

public slots:
    void rebuild();

signals:
    void messageShown(const QString& text);
    void exportingChanged(bool exporting);

private:
    void _organizePassesBySatellite();
    QWidget* _buildTimelineChart(QWidget* parent);
    QWidget* _buildInfoItem(const QString& label, const QString& value);
    QWidget* _buildLegendItem(const QColor& fill, const QString& label, const QColor& border);
    void _cleanupOldTempFiles();
    void _showSnackBar(const QString& text);
    void setExporting(bool exporting);

    PassRecordList m_passes;
    QString m_location;
    QDateTime m_startTime;
    QDateTime m_endTime;

    // The capture boundary: the chart box (nullptr when there is nothing to chart).
    QWidget* _timelineKey = nullptr;
    bool _isExporting = false;
    QHash<QString, QColor> _satelliteColorMap;
    QList<TimelineRow> _passesBySatellite;
    // Built once from the rows; the screen and the capture paint through it.
    std::shared_ptr<const TimelinePainter> m_painter;

    PageTopBar* m_topBar = nullptr;
    QStackedWidget* m_action = nullptr;
    QToolButton* m_shareButton = nullptr;
    BusyIndicator* m_progress = nullptr;
    ZoomPanView* m_chartView = nullptr;
    QLabel* m_emptyLabel = nullptr;
    QHash<QString, QLabel*> m_infoValues;
    QStringList m_legendLabels;
};
