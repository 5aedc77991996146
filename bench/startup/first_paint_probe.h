#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

// Prints the wall-clock time (ns since the epoch) at which `window` is first painted, then quits.
// The runner subtracts the moment it started the process.
class FirstPaintProbe : public QObject {
public:
    explicit FirstPaintProbe(QWidget* window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            timespec ts{};
            clock_gettime(CLOCK_REALTIME, &ts);
            std::printf("first_paint_ns=%lld\n",
                        static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    bool m_done = false;
};
