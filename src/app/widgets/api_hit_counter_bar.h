#pragma once

#include <QColor>
#include <QWidget>

// The small "API Hits" bar of the top bars: how much of the daily N2YO limit is used, from
// ApiHitCounter::percentageNotifier().
class ApiHitCounterBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarWidth = 50;
    static constexpr int kBarHeight = 12;

    explicit ApiHitCounterBar(QWidget* parent = nullptr);

    // What the bar shows for the notifier's value: the fill's colour and its width in pixels.
    static QColor fillColorFor(double value);
    static int fillWidthFor(double value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void _loadInitialPercentage();
    QFont labelFont() const;
};
