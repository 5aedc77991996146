/*
 * Tests PassSummary: the alert key built from a satellite name and a pass's AOS, the name rules
 * for one- and many-satellite pages, the most-active count, and the figures shown in both
 * summaries. pass() and named() build bare records that hold only the fields a case needs. A
 * Berlin zone is held for the whole case, so the local wall time an alert stores differs from UTC
 * by an hour.
 */
#include "passes/pass_summary.h"

#include "app/alerts/notification_model.h"

#include "support/local_zone.h"
#include "support/test_main.h"

#include <memory>

using NameRule = PassReading::NameRule;

namespace {

// Writes only the fields it is given. A null name, a null aos or an empty elevation leaves that
// key out of the record, while an empty but non-null name is still written.
PassRecord pass(const QString& name, const char* aos, std::optional<double> maxElevation = {}) {
    PassRecord r = PassRecord::object();
    if (!name.isNull())
        r["satellite_name"] = name.toStdString();
    if (aos)
        r["start"] = aos;
    if (maxElevation)
        r["max_elevation"] = *maxElevation;
    return r;
}

// All the passes share one AOS, so only their names differ.
PassRecordList named(const QStringList& names) {
    PassRecordList passes;
    for (const QString& name : names)
        passes << pass(name, "2025-03-01T14:05:09.000Z");
    return passes;
}

} // namespace

class tst_PassSummary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_zone = std::make_unique<LocalZone>("Europe/Berlin"); }
    void cleanupTestCase() { m_zone.reset(); }

    void alertKeyOfRecordMatchesStoredAlert();
    void alertKeyIsEmptyWithoutReadableAos_data();
    void alertKeyIsEmptyWithoutReadableAos();
    void passNames();
    void mostActive_data();
    void mostActive();
    void enabledSatellitesShownBelowTen_data();
    void enabledSatellitesShownBelowTen();
    void oneSatFigures();
    void manySatsFigures();

private:
    std::unique_ptr<LocalZone> m_zone;
};

void tst_PassSummary::alertKeyOfRecordMatchesStoredAlert() {
    // Epoch seconds go in, and the key carries the same AOS in milliseconds: 1740837909 × 1000.
    const PassRecord record = N2YOService::transformN2YOPass(
        nlohmann::ordered_json::parse(
            R"({"startUTC": 1740837909, "maxUTC": 1740838209, "endUTC": 1740838509})"),
        "ISS");
    const QString fromRecord = PassSummary::_passAlertKey(record, "ISS");
    QCOMPARE(fromRecord, QString("ISS_1740837909000"));

    // The alert service stores the AOS as local wall time without a zone, and reads it back so.
    ScheduledNotification alert;
    alert.id = "1";
    alert.satelliteName = "ISS";
    alert.aosTime = PassReading::_getPassStartTime(record)->toLocalTime();
    alert.notificationTime = alert.aosTime.addSecs(-300);
    alert.duration = "10m 0s";
    alert.minutesBefore = 5;
    const auto stored = ScheduledNotification::fromJsonText(alert.toJsonText());
    QVERIFY(stored);
    // 15:05:09 Berlin wall time is 14:05:09Z, the record's AOS, so the key read back from the
    // stored alert must equal the record's key.
    QCOMPARE(stored->toJson()["aosTime"].get<std::string>(),
             std::string("2025-03-01T15:05:09.000"));
    QCOMPARE(PassSummary::_passAlertKey(*stored), fromRecord);
    // Another satellite or another second is another key.
    QVERIFY(PassSummary::_passAlertKey(record, "AO-91") != fromRecord);
    alert.aosTime = alert.aosTime.addSecs(1);
    // A one-second shift alone is enough to change the key.
    QVERIFY(PassSummary::_passAlertKey(alert) != fromRecord);
}

void tst_PassSummary::alertKeyIsEmptyWithoutReadableAos_data() {
    QTest::addColumn<QString>("json");
    QTest::newRow("no AOS") << R"({"satellite_name": "ISS", "end": "2025-03-01T14:05:09.000Z"})";
    QTest::newRow("AOS not a time") << R"({"satellite_name": "ISS", "start": "soon"})";
    QTest::newRow("numeric AOS") << R"({"satellite_name": "ISS", "start": 1740837909})";
}

// Each malformed record gives an empty key, and so does an alert whose AOS time was never set.
void tst_PassSummary::alertKeyIsEmptyWithoutReadableAos() {
    QFETCH(QString, json);
    QCOMPARE(PassSummary::_passAlertKey(PassRecord::parse(json.toStdString()), "ISS"), QString());
    ScheduledNotification invalid;
    invalid.satelliteName = "ISS";
    QCOMPARE(PassSummary::_passAlertKey(invalid), QString());
}

void tst_PassSummary::passNames() {
    const PassRecord nameless = pass(QString(), "2025-03-01T14:05:09.000Z");
    // OneSat falls back to the given satellite only when the record has no name; for the same
    // record, ManySats gives an empty name.
    QCOMPARE(PassSummary::passName(nameless, NameRule::OneSat, "ISS"), QString("ISS"));
    QCOMPARE(PassSummary::passName(nameless, NameRule::ManySats, "ISS"), QString());
    // A nameless Many-Sats pass keys under "_".
    QCOMPARE(
        PassSummary::_passAlertKey(nameless, PassSummary::passName(nameless, NameRule::ManySats)),
        QString("_1740837909000"));
    const PassRecord own = pass("AO-91", "2025-03-01T14:05:09.000Z");
    QCOMPARE(PassSummary::passName(own, NameRule::OneSat, "ISS"), QString("AO-91"));
}

void tst_PassSummary::mostActive_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("mostActive");
    // The counts here are ISS 3, AO-91 3 and SO-50 1. AO-91's last pass (index 6) comes after
    // ISS's last (index 5), so AO-91 wins.
    QTest::newRow("tie: the name seen last of the top ones")
        << QStringList{"ISS", "AO-91", "ISS", "SO-50", "AO-91", "ISS", "AO-91"} << "AO-91";
    QTest::newRow("clear winner first") << QStringList{"ISS", "ISS", "AO-91"} << "ISS";
    // With every count at 1, the same rule picks SO-50, the last name.
    QTest::newRow("all once") << QStringList{"ISS", "AO-91", "SO-50"} << "SO-50";
    // Empty names are written to the records but never counted; when nothing is counted, the
    // result is empty.
    QTest::newRow("nameless passes do not count") << QStringList{"", "", "", "ISS"} << "ISS";
    QTest::newRow("no names") << QStringList{"", ""} << "";
    QTest::newRow("no passes") << QStringList{} << "";
}

void tst_PassSummary::mostActive() {
    QFETCH(QStringList, names);
    QFETCH(QString, mostActive);
    QCOMPARE(PassSummary::mostActive(named(names)), mostActive);
}

void tst_PassSummary::enabledSatellitesShownBelowTen_data() {
    QTest::addColumn<int>("enabled");
    QTest::addColumn<QString>("text");
    // The count is shown as n/50 only below ten; 10 and above give an empty text.
    QTest::newRow("9") << 9 << "9/50";
    QTest::newRow("1") << 1 << "1/50";
    QTest::newRow("0") << 0 << "0/50";
    QTest::newRow("10") << 10 << "";
    QTest::newRow("50") << 50 << "";
}

void tst_PassSummary::enabledSatellitesShownBelowTen() {
    QFETCH(int, enabled);
    QFETCH(QString, text);
    QCOMPARE(PassSummary::manySats(named({"ISS"}), enabled).enabledSatellites, text);
}

void tst_PassSummary::oneSatFigures() {
    PassRecordList passes{pass(QString(), "2025-03-01T14:05:09.000Z", 12.0),
                          pass(QString(), "2025-03-01T16:05:09.000Z", 62.4),
                          pass(QString(), "2025-03-01T18:05:09.000Z")};
    const auto figures = PassSummary::oneSat(passes, "ISS");
    QCOMPARE(figures.title, QString("<<<  ISS Pass Summary  >>>"));
    // All three passes count, though one lacks max_elevation. The best elevation is 62.4, shown
    // with one decimal and a degree sign.
    QCOMPARE(figures.totalPasses, 3);
    QCOMPARE(figures.bestElevation, QString("62.4°"));
    // Without any maximum elevation there is no best one; 0.0 from an alias still counts.
    QCOMPARE(
        PassSummary::oneSat({pass(QString(), "2025-03-01T14:05:09.000Z")}, "ISS").bestElevation,
        QString());
    QCOMPARE(PassSummary::oneSat({pass(QString(), "2025-03-01T14:05:09.000Z", 0.0)}, "ISS")
                 .bestElevation,
             QString("0.0°"));
    // An empty list still gives figures, with a total of 0.
    QCOMPARE(PassSummary::oneSat({}, "ISS").totalPasses, 0);
}

void tst_PassSummary::manySatsFigures() {
    PassRecordList passes = named({"ISS", "AO-91", "ISS", "SO-50", "AO-91", "ISS", "AO-91"});
    passes << pass(QString(), "2025-03-01T20:00:00.000Z");
    // Eight passes count, the nameless one included, but there are only three unique names because
    // it is left out. AO-91 wins by the tie rule, and 12 enabled is ten or more, so there is no
    // enabled text.
    const auto figures = PassSummary::manySats(passes, 12);
    QCOMPARE(figures.title, QString("<<<  Summary  >>>"));
    QCOMPARE(figures.totalPasses, 8);
    QCOMPARE(figures.uniqueSatellites, 3);
    QCOMPARE(figures.mostActive, QString("AO-91"));
    QCOMPARE(figures.enabledSatellites, QString());
}

SKELVOR_TEST_MAIN(tst_PassSummary)
#include "tst_pass_summary.moc"
