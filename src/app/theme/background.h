#pragma once

#include <QLinearGradient>
#include <QWidget>

// The full-window diagonal gradient behind the pages; `child` is laid over it.
class Background : public QWidget {
    Q_OBJECT
public:
    explicit Background(QWidget* child = nullptr, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }
    void setChild(QWidget* child);

    static QLinearGradient gradient(const QRectF& rect);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* m_child = nullptr;
};
