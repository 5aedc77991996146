#pragma once

#include <QWidget>

#include <optional>

// The mini compass of the pass cards (30 px), their export cards (40 px) and the alert cards: a
// square painted by a CompassPainter. It has no action of its own; the cards wrap it in the tap
// area that opens the compass dialog.
class AzimuthCompass : public QWidget {
    Q_OBJECT
public:
    AzimuthCompass(std::optional<double> aosAzimuth, std::optional<double> losAzimuth,
                   int size = 30, QWidget* parent = nullptr);

    std::optional<double> aosAzimuth() const { return m_aosAzimuth; }
    std::optional<double> losAzimuth() const { return m_losAzimuth; }
    int compassSize() const { return m_size; }

    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> m_aosAzimuth;
    std::optional<double> m_losAzimuth;
    int m_size;
};
