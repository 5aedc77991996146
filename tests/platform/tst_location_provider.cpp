/*
 * Drives the Qt-based location provider with an NMEA source, so fixes come from a file rather than
 * a device. Each request goes through ask, whose answer is filled in by the provider's callback
 * and then polled by the test. Three cases are covered: a source that replays fixes, no source at
 * all, and a source that never produces a fix.
 */
#include "platform/location_provider.h"

#include "support/test_main.h"

#include <QFile>
#include <QNmeaPositionInfoSource>
#include <QTemporaryFile>

#include <cmath>
#include <memory>

namespace {

// The replayed NMEA file as a location source (Qt Test hides the position plugins).
QNmeaPositionInfoSource* replay(QObject* parent, const QString& file = "london.nmea") {
    // Simulation mode replays the file's sentences at the pace of their timestamps rather than all
    // at once.
    auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
    // Parented to the source, so the file is deleted with it.
    auto* device = new QFile(QStringLiteral(SKELVOR_TEST_DATA_DIR "/location/") + file, source);
    device->open(QIODevice::ReadOnly);
    source->setDevice(device);
    return source;
}

struct Answer {
    bool done = false;
    std::optional<LocationFix> fix;
    QString error;
};

std::shared_ptr<Answer> ask(LocationProvider& provider, int timeoutMs) {
    // No context object is given, so the callback may run after the test returns; the shared
    // pointer keeps the answer alive for it.
    auto answer = std::make_shared<Answer>();
    provider.getCurrentPosition(timeoutMs, nullptr,
                                [answer](std::optional<LocationFix> fix, QString error) {
                                    answer->done = true;
                                    answer->fix = fix;
                                    answer->error = error;
                                });
    return answer;
}

} // namespace

class tst_LocationProvider : public QObject {
    Q_OBJECT
private slots:
    void replayedFixAnswersAndLaterRequestsUseTheLatest();
    void noSourceIsDisabledAndAnswersNothing();
    void silentSourceAnswersNothingAtTheDeadline();
};

void tst_LocationProvider::replayedFixAnswersAndLaterRequestsUseTheLatest() {
    QtLocationProvider provider(replay(nullptr));
    QVERIFY(provider.isLocationServiceEnabled());
    QCOMPARE(provider.checkPermission(), LocationProvider::Permission::Undetermined);
    auto first = ask(provider, 5000);
    QVERIFY(QTest::qWaitFor([&] { return first->done; }, 5000));
    QVERIFY(first->fix);
    // Compared after scaling and rounding, so latitude must match to three decimals and longitude
    // to four.
    QCOMPARE(qRound(first->fix->latitude * 1000), 51500);
    QCOMPARE(qRound(first->fix->longitude * 10000), -1275);
    QCOMPARE(first->fix->altitude, 35.0);
    // The source keeps running; the next request is answered from its latest fix at once.
    auto second = ask(provider, 5000);
    // Even with a fix at hand, the answer comes through the event loop rather than inside the
    // call.
    QVERIFY(!second->done);
    QVERIFY(QTest::qWaitFor([&] { return second->done; }, 100));
    QVERIFY(second->fix);
}

void tst_LocationProvider::noSourceIsDisabledAndAnswersNothing() {
    QtLocationProvider provider(nullptr);
    QVERIFY(!provider.isLocationServiceEnabled());
    auto answer = ask(provider, 5000);
    QVERIFY(QTest::qWaitFor([&] { return answer->done; }, 1000));
    QVERIFY(!answer->fix);
    QVERIFY(!answer->error.isEmpty());
}

void tst_LocationProvider::silentSourceAnswersNothingAtTheDeadline() {
    QTemporaryFile empty;
    QVERIFY(empty.open());
    auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
    source->setDevice(&empty);
    QtLocationProvider provider(source);
    auto answer = ask(provider, 200);
    // Halfway to the 200 ms deadline, no answer may have come yet.
    QTest::qWait(100);
    QVERIFY(!answer->done);
    QVERIFY(QTest::qWaitFor([&] { return answer->done; }, 2000));
    QVERIFY(!answer->fix);
}

SKELVOR_TEST_MAIN(tst_LocationProvider)
#include "tst_location_provider.moc"
