#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// A rounded panel that chooses its colours when it paints, so a scheme change needs only an
// update(). Optionally a header bar of its own colour runs across its top, inside the corners.
class SectionPanel : public QWidget {
    Q_OBJECT
public:
    using Colour = std::function<QColor()>;

    explicit SectionPanel(Colour fill, Colour border = {}, qreal radius = 12,
                          QWidget* parent = nullptr);

    void setHeaderBar(int height, Colour colour);
    int headerHeight() const { return m_headerHeight; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Colour m_fill;
    Colour m_border;
    Colour m_header;
    qreal m_radius;
    int m_headerHeight = 0;
};
