// A bare Qt Widgets window of about the same shape (tabs, a label, a painted widget), started the
// same way, as the yardstick for the application's own start-up.
#include "first_paint_probe.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
class Painted : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, Qt::blue);
        g.setColorAt(1, Qt::cyan);
        p.fillRect(rect(), g);
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel("Bare window"));
    auto* tabs = new QTabWidget;
    for (const char* name : {"Map", "One Sat", "Many Sats ", "New QSO", "My Settings", "About"})
        tabs->addTab(new Painted, name);
    layout->addWidget(tabs);
    window.resize(1100, 780);
    FirstPaintProbe probe(&window);
    window.show();
    return app.exec();
}
