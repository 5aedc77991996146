#pragma once

#include "app/n2yo/n2yo_service.h"
#include "app/settings/settings_dialogs.h"
#include "passes/pass_reading.h"

#include <QByteArray>
#include <QDateTime>
#include <QLabel> // the base dialog keeps guarded labels
#include <QString>

#include <optional>

class CompassHeaderLabel;
class QPushButton;
struct ScheduledNotification;

// The sky plot of one pass in a dialog: the satellite name, the location and the AOS time over a
// large compass, with buttons to save the plot to the picture gallery, share it as a PNG image or
// close. The image is taken from a 400 x 400 export view that lives off-screen in the dialog, so
// the picture has its own header in UTC and a footer whatever the dialog looks like.
//
// Opened from a pass card's compass and from an alert card; it closes with its close button,
// Esc or a click outside it. A share or a save that is still running when the dialog closes
// ends quietly: its messages are dropped, and a shared file is deleted all the same.
class CompassDialog : public SettingsDialog {
    Q_OBJECT
public:
    // What the opener hands over; the dialog never changes it.
    struct Values {
        std::optional<double> aosAzimuth;
        std::optional<double> losAzimuth;
        std::optional<double> maxElevation;
        std::optional<PassRecord> azElTime; // the pass's "az_el_time" list
        QString satelliteName;
        std::optional<QDateTime> aosTime; // local time
        QString location;
    };

    // The values of a pass card: azimuths, elevation and samples of the record, its name (on One
    // Sat, when the record has none, `satelliteField` trimmed in capitals), the AOS of the first
    // present of "startUTC", "start_utc", "aos", "start", and `location` trimmed.
    static Values fromPass(const PassRecord& record, PassReading::NameRule rule,
                           const QString& location, const QString& satelliteField = QString());
    // The values of an alert card; the location is the stored default grid (empty when it is
    // absent or cannot be read).
    static Values fromAlert(const ScheduledNotification& alert);

    // Opens the dialog over the window of `context` through the navigator. The dialog deletes
    // itself when it closes.
    static CompassDialog* showFor(QWidget* context, Values values);

    explicit CompassDialog(Values values, QWidget* parent = nullptr);
    ~CompassDialog() override;

    const Values& values() const { return m_values; }
    bool isProcessing() const { return _isProcessing; }

    // "dd/MM/yyyy - HH:mm" of the AOS in local time, or in UTC with " UTC"; empty without one.
    QString _formatDateTimeLocal() const;
    QString _formatDateTimeUTC() const;
    // location + " - " + the local AOS text.
    QString subtitle() const;
    // satelliteName + " Pass - " + the UTC AOS text.
    QString shareText() const;
    // The exported file's name and the gallery's picture name at the local time `now`.
    QString shareFileName(const QDateTime& now) const;
    QString galleryName(const QDateTime& now) const;

    // The share and save buttons' actions; ignored while one of them runs.
    void _shareImage();
    void _downloadImage();
    // The PNG bytes of the export view at ×2 (800 x 800), or nothing when it cannot be drawn.
    std::optional<QByteArray> _captureExportWidget() const;
    // A message at the foot of the window for 2 s; nothing once the dialog has closed.
    void _showSnackBar(const QString& text);

    QPushButton* saveButton() const { return m_save; }
    QPushButton* shareButton() const { return m_share; }
    QPushButton* closeButton() const { return m_close; }
    QWidget* skyPlot() const { return m_plot; }
    QWidget* exportView() const { return m_exportView; }

    static constexpr int kMessageDurationMs = 2000;
    static constexpr int kSettleDelayMs = 100;
    static constexpr qreal kPixelRatio = 2.0;
    static constexpr int kExportSide = 400;
    static constexpr int kDiscSide = 320;

    void rebuild() override;
    void done(int result) override;

signals:
    // Each message the dialog shows (tests and the accessibility layer listen).
    void messageShown(const QString& text);
    void processingChanged(bool processing);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _buildExportWidget();
    void setProcessing(bool processing);
    void applyColours();

    Values m_values;
    // False at creation; true while a share or a gallery save runs.
    bool _isProcessing = false;
    bool m_closed = false;

    QWidget* m_exportView = nullptr; // the capture boundary, off-screen at (-10000, 0)
    QWidget* m_plot = nullptr;
    CompassHeaderLabel* m_title = nullptr;
    CompassHeaderLabel* m_subtitle = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_share = nullptr;
    QPushButton* m_close = nullptr;
};
