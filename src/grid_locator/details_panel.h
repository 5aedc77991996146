#pragma once

#include "platform/map/geo_types.h"

#include <QFrame>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

class QGraphicsOpacityEffect;
class PanelLabel;
class QLabel;
class QPainter;
class QPropertyAnimation;

// The panel across the top of the map: where the map centre, the device, the home position and
// the pin are, the worked-grid count, the selected satellite's look angles and the
// footprint-approach banner. It shows what setState() was last told; texts are only set when
// they change, so the page can tell it at every rebuild.
class DetailsPanel : public QFrame {
    Q_OBJECT
public:
    struct State {
        bool english = true;
        bool dark = false;
        QString currentGrid;
        double zoom = 0;
        std::optional<LatLng> device;
        std::optional<LatLng> home;
        int workedGrids = 0; // shown when above 0
        std::optional<LatLng> pin;
        double pinDistance = 0; // km, shown with a device position when above 0
        // The selected satellite while tracking, when it has a position.
        std::optional<QString> satellite;
        double slantRange = 0;
        double elevation = 0;
        double azimuth = 0;
        bool banner = false;
        QString bannerSatellite; // empty: none selected
        bool blink = false;
    };

    explicit DetailsPanel(QWidget* parent = nullptr);

    void setState(const State& state);

    // The texts of the rows shown, top to bottom, each row's pieces joined as they read.
    QStringList rowTexts() const;
    QString bannerText() const;
    bool bannerShown() const;
    // The opacity the banner is at or is being animated to.
    double bannerOpacity() const { return m_bannerTarget; }
    // Holds the banner's current opacity, which the fade animates and the banner is drawn at.
    QGraphicsOpacityEffect* bannerEffect() const { return m_bannerEffect; }

    static constexpr int kBannerFadeMs = 200;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PanelLabel* makeLabel(int size, QWidget* parent = nullptr);
    void setText(QLabel* label, const QString& text);
    void colour(QLabel* label, QRgb dark, QRgb light);
    void paintBackground(QPainter* painter) const;

    State m_state;
    QLabel* m_title;
    QWidget* m_zoomRow;
    QLabel* m_current;
    QLabel* m_zoom;
    QLabel* m_device;
    QLabel* m_home;
    QLabel* m_worked;
    QLabel* m_pin;
    QLabel* m_distance;
    QWidget* m_satelliteRow;
    QLabel* m_satName;
    QLabel* m_satDistance;
    QLabel* m_satElevation;
    QLabel* m_satBearing;
    PanelLabel* m_banner;
    QGraphicsOpacityEffect* m_bannerEffect;
    QPropertyAnimation* m_bannerFade;
    double m_bannerTarget = 1.0;
    // The background as last drawn, for its size, scheme and pixel ratio.
    QImage m_background;
    QSize m_backgroundSize;
    bool m_backgroundDark = false;
};
