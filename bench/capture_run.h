#pragma once

// Runs a band-by-band image capture to its end on an event loop of its own, measuring what the
// window would feel meanwhile: the longest turn of the loop and, when asked, the peak resident
// memory.
#include "platform/banded_png_capture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>

namespace benchsupport {

// The process's resident memory in kB, 0 where it cannot be read.
inline qint64 residentKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

struct CaptureRun {
    QString error; // the capture's own; empty when it finished
    double longestTurnMs = 0;
    qint64 peakKb = 0; // with `sampleMemory` only
};

inline CaptureRun runCapture(BandedPngCapture& capture, QSaveFile& file, bool sampleMemory) {
    CaptureRun run;
    QEventLoop loop;
    QObject::connect(&capture, &BandedPngCapture::finished, &loop, [&](const QString& e) {
        run.error = e;
        loop.quit();
    });
    // A timer that fires on every turn of the loop measures the turns' lengths.
    QElapsedTimer turn;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        run.longestTurnMs = std::max(run.longestTurnMs, turn.nsecsElapsed() / 1e6);
        turn.restart();
        if (sampleMemory)
            run.peakKb = std::max(run.peakKb, residentKb());
    });
    capture.start(&file);
    turn.start();
    tick.start();
    loop.exec();
    tick.stop();
    return run;
}

} // namespace benchsupport
