#pragma once

#include "app/widgets/themed_check_box.h"

#include <QList>

class QLabel;
class QVBoxLayout;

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

// The legend above the satellite boxes: a dot and a text for "FM Only", "With SSTV" and "With
// SSDV", in the colours the names take.
class SatelliteLegend : public QWidget {
    Q_OBJECT
public:
    explicit SatelliteLegend(QWidget* parent = nullptr);
    void applyTheme();

private:
    QList<QLabel*> m_dots;
    QList<QLabel*> m_texts;
};

// The satellite boxes in two columns: the first half of the names (the larger one when the count
// is odd) on the left, the rest on the right.
class SatelliteColumns : public QWidget {
    Q_OBJECT
public:
    explicit SatelliteColumns(const QStringList& names, QWidget* parent = nullptr);

    SatelliteCheckBox* box(const QString& name) const;
    // The boxes of one column (0 left, 1 right), top to bottom, as laid out.
    QList<SatelliteCheckBox*> column(int column) const;
    // Shows the tick of box `index` without announcing it as an edit.
    void setTicked(int index, bool ticked);
    void restyle();

signals:
    // The user ticked or unticked box `index`.
    void ticked(int index, bool checked);

private:
    QList<SatelliteCheckBox*> m_boxes;
    QVBoxLayout* m_columns[2] = {nullptr, nullptr};
};
