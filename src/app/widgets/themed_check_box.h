#pragma once

#include <QCheckBox>
#include <QColor>

// A check-box drawn in the page's own colours in both schemes: the toolkit's indicator follows
// the light palette only. The whole row, label included, takes the click.
class ThemedCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit ThemedCheckBox(const QString& text, QWidget* parent = nullptr);

    void setTextColor(const QColor& color);
    QColor textColor() const { return m_textColor; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    static constexpr int kIndicator = 18;
    static constexpr int kGap = 8;

    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    // Draws the label into `box`; a subclass may elide it or add to it.
    virtual void paintLabel(QPainter& painter, const QRect& box);
    void paintIndicator(QPainter& painter, const QRect& box);

    QColor m_textColor;
};
