#pragma once

#include "app/widgets/themed_check_box.h"

// One satellite of the selection: the name on one line, cut with an ellipsis when it does not
// fit, coloured and weighted by the images the satellite sends, with a green dot for SSDV.
class SatelliteCheckBox : public ThemedCheckBox {
    Q_OBJECT
public:
    explicit SatelliteCheckBox(const QString& name, QWidget* parent = nullptr);

    QString satelliteName() const { return text(); }
    bool showsSsdvDot() const { return m_ssdvDot; }
    // Re-applies colour, weight and size from the current scheme.
    void restyle();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A name's colour, first matching rule: SSTV blue, SSDV green, else the plain text colour.
    static QColor labelColor(const QString& name);
    // The blue and green of the names, also those of the legend's dots.
    static QColor sstvBlue();
    static QColor ssdvGreen();

protected:
    void paintLabel(QPainter& painter, const QRect& box) override;

private:
    bool m_ssdvDot;
};
