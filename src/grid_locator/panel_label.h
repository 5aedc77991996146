#pragma once

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPointF>

class QStyle;

// A plain-text row of the map's details panel. The panel lies over the map and is repainted with
// it at every update, while its texts seldom change; laying out and shaping the same text again
// at each paint was most of the panel's cost. So the label keeps the picture of its last
// rendering and draws that again while nothing it shows has changed (text, size, font, palette,
// style sheet, state, alignment, wrapping, margins, direction, the painter's pixel ratio). It
// stays a QLabel for everything else: its text, its accessibility, its style sheet.
//
// It can also be drawn at an opacity, as one picture, which is what an opacity effect does, but
// without the effect's offscreen rendering of the whole label at every paint.
//
// Only plain text is kept as a picture; rich text, pictures and movies are drawn as QLabel
// draws them, at full opacity.
class PanelLabel : public QLabel {
    Q_OBJECT
public:
    explicit PanelLabel(QWidget* parent = nullptr);

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);

    // How often the text was laid out and drawn anew since the label was made.
    int renderings() const { return m_renderings; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Everything the picture depends on.
    struct Key {
        QString text;
        QSize size;
        QFont font;
        QPalette palette;
        QPalette::ColorGroup group = QPalette::Active;
        const QStyle* style = nullptr;
        int styleGeneration = 0;
        int state = 0;
        int alignment = 0;
        bool wordWrap = false;
        int margin = 0;
        int indent = 0;
        int frameStyle = 0;
        int lineWidth = 0;
        int midLineWidth = 0;
        QMargins contentsMargins;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        qreal ratio = 1;
        bool operator==(const Key&) const = default;
    };

    bool keepsPicture() const;
    Key currentKey(qreal ratio) const;
    bool render(qreal ratio); // false: too large to keep
    void paintBackground(QPainter* painter);
    void paintText(QPainter* painter);

    qreal m_opacity = 1.0;
    int m_styleGeneration = 0;
    int m_renderings = 0;
    bool m_hasPicture = false;
    Key m_key;
    QImage m_picture; // the painted part of the label, at the key's pixel ratio
    QPointF m_pictureAt;
};
