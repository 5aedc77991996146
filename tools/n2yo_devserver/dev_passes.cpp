/*
 * Serves made-up radio passes from the fake N2YO server. serve installs a handler for radio-passes
 * requests, and each request calls replyFor with the current time. replyFor reads the NORAD id,
 * days and minimum elevation from the request path, then finds the satellite's catalogue index.
 * passesFor lays out that satellite's passes at fixed intervals from the index alone, so one
 * satellite always gets the same pattern relative to the moment asked.
 */
#include "dev_passes.h"

#include "app/catalogue/satellite_defaults.h"

#include <QDateTime>

#include <cmath>

namespace {
// One of each quality class: Poor, Fair, Good, Excellent and a high one.
constexpr double kElevations[] = {9.4, 21.7, 38.2, 63.5, 84.1};
// Spacing between pass starts in seconds: 95 minutes is 5700 s.
constexpr qint64 kPeriod = 95 * 60;
} // namespace

QList<FakeN2YOServer::Pass> DevPasses::passesFor(int k, qint64 nowSecs, int days,
                                                 int minElevation) {
    QList<FakeN2YOServer::Pass> passes;
    // A days value of 0 or less still gives a one-day window, so a missing days field yields
    // passes.
    const qint64 end = nowSecs + qint64(qMax(1, days)) * 86400;
    // The first start is 3 minutes after now plus 7 minutes per catalogue index, wrapped into one
    // period; for k=15, 6300 % 5700 = 600, so the first start is now+780 s.
    qint64 start = nowSecs + 3 * 60 + (qint64(k) * 7 * 60) % kPeriod;
    // j counts every slot, skipped ones too, so filtering low passes doesn't shift the elevation,
    // length or azimuth patterns of the rest.
    for (int j = 0; start < end; ++j, start += kPeriod) {
        const double maxEl = kElevations[(k + j) % 5];
        if (maxEl < minElevation)
            continue;
        // Lengths run from 5 to 14 minutes; for k+j=12 the pass lasts 420 s with its maximum at
        // start+210.
        const qint64 length = (5 + (k + j) % 10) * 60;
        // For k=2, j=3: start 287°, end (287+140) mod 360 = 67°, maximum (287+75) mod 360 = 2°.
        const double startAz = std::fmod(k * 37.0 + j * 71.0, 360.0);
        const double endAz = std::fmod(startAz + 140.0 + (j % 3) * 20.0, 360.0);
        const double maxAz = std::fmod(startAz + 75.0 + (j % 3) * 10.0, 360.0);
        passes << FakeN2YOServer::Pass{
            start, start + length / 2, start + length, startAz, maxAz, endAz, maxEl};
    }
    return passes;
}

FakeN2YOServer::Reply DevPasses::replyFor(const QByteArray& target, qint64 nowSecs,
                                          const QSet<QString>& failing) {
    // .../radiopasses/{id}/{lat}/{lon}/{alt}/{days}/{minEl}/&apiKey=...
    const QByteArray rest = target.mid(qsizetype(qstrlen(FakeN2YOServer::kRadioPassesPrefix)));
    const QList<QByteArray> parts = rest.split('/');
    // A missing path field is an empty QByteArray, which reads as 0: id 0 matches no satellite,
    // and minElevation 0 keeps every pass.
    const int id = parts.value(0).toInt();
    const int days = parts.value(4).toInt();
    const int minElevation = parts.value(5).toInt();
    // The loop index is the catalogue index passed to passesFor; the first name whose NORAD id
    // matches wins.
    for (int k = 0; k < supportedSatellites.size(); ++k) {
        const QString& name = supportedSatellites[k];
        if (SatelliteData::getNoradId(name) != id)
            continue;
        // The failure list is checked only after an id matches, so names outside the catalogue
        // have no effect.
        if (failing.contains(name))
            return FakeN2YOServer::Reply::withStatus(500, "Internal Server Error");
        return FakeN2YOServer::Reply::json(
            FakeN2YOServer::radioPassesBody(id, name, passesFor(k, nowSecs, days, minElevation)));
    }
    return FakeN2YOServer::Reply::serviceError("Invalid satellite ID");
}

void DevPasses::serve(FakeN2YOServer& server, const QSet<QString>& failing, int delayMs) {
    server.setHandler(FakeN2YOServer::kRadioPassesPrefix,
                      [failing, delayMs](const FakeN2YOServer::Request& request) {
                          return replyFor(request.target, QDateTime::currentSecsSinceEpoch(),
                                          failing)
                              .delayed(delayMs);
                      });
}
