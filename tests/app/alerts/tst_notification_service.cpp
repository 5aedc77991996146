/*
 * Tests NotificationService, which hands pass alerts to an alert scheduler and keeps one JSON text
 * record per scheduling in the preferences under the scheduled-notifications key, and tests the
 * NotificationSettingsManager settings. AlertFixture connects a FakeAlertScheduler and a TempStore
 * to the service, with the Clock fixed at kNow. Its schedule() starts a scheduling and waits for
 * the asynchronous answer, and stored() and storedIds() read the record list back. The cases cover
 * lead time against the clock, alert texts, record encoding and decoding, ids, listing and
 * pruning, cancelling, scheduler or store failures, and each setting's default and persistence.
 */
#include "app/alerts/notification_model.h"
#include "app/alerts/notification_service.h"
#include "app/alerts/notification_settings_manager.h"
#include "app/settings/preference_keys.h"
#include "platform/clock.h"
#include "support/fake_alert_scheduler.h"
#include "support/local_zone.h"
#include "support/temp_store.h"
#include "support/test_main.h"

#include <optional>

namespace {
// Every fixture clock starts at this local moment. AOS values below are offsets from it, so lead
// times never depend on the real clock.
const QDateTime kNow(QDate(2025, 3, 5), QTime(10, 0), Qt::LocalTime);
} // namespace

// A service over a fake scheduler and a temporary store, on a clock standing at kNow.
struct AlertFixture {
    TempStore store;
    // The scheduler is declared before the service. It therefore exists when the service's
    // initializer takes its address, and it is destroyed after the service.
    FakeAlertScheduler scheduler;
    NotificationService service{&scheduler};

    // Fixing the clock in the constructor and resetting it in the destructor keeps the fixed clock
    // inside one test. The reset also runs when a failed QCOMPARE returns from the test early.
    AlertFixture() { Clock::setFixed(kNow); }
    ~AlertFixture() { Clock::reset(); }

    // Starts a scheduling; the answer lands in `*result`.
    void start(std::optional<bool>* result, const QDateTime& aos, int minutesBefore = 5,
               const QString& name = "ISS", QObject* context = nullptr) {
        // The fixed arguments are the duration "9m 5s", sound and vibration requested, AOS azimuth
        // 123.4, LOS azimuth 301.0 and maximum elevation 45.0. alertTextsAndChoices reads them
        // back from the expanded text. With no context given, the scheduler object serves as
        // context, so the answer arrives for as long as the fixture lives.
        service.schedulePassNotification(aos, "9m 5s", true, true, minutesBefore, 123.4, 301.0,
                                         45.0, name, context ? context : &scheduler,
                                         [result](bool ok) { *result = ok; });
    }
    // Waits at most 2000 ms for the answer. If none came it returns nullopt, so a comparison with
    // optional(true) or optional(false) also fails when the service hangs.
    std::optional<bool> schedule(const QDateTime& aos, int minutesBefore = 5,
                                 const QString& name = "ISS") {
        std::optional<bool> result;
        start(&result, aos, minutesBefore, name);
        (void)QTest::qWaitFor([&] { return result.has_value(); }, 2000);
        return result;
    }
    // An absent key reads as an empty list. A key of the wrong type gives the same empty result
    // here.
    QStringList stored() const {
        return store.prefs()
            ->getStringList(PrefKeys::scheduledNotifications)
            .value_or(QStringList());
    }
    // The ids of the stored records; `onDisk`: as the next start would read them.
    QStringList storedIds(bool onDisk = false) const {
        // Reopening the store reads what was actually written. A write that failed, or a change
        // held only in the live prefs object, therefore does not show in the result.
        const QStringList entries = onDisk ? store.reopen()
                                                 ->getStringList(PrefKeys::scheduledNotifications)
                                                 .value_or(QStringList())
                                           : stored();
        QStringList ids;
        for (const QString& entry : entries) {
            // An entry that does not decode is listed as its raw text in place of an id. This
            // keeps one item per stored entry, and a broken entry shows in comparisons.
            const auto r = ScheduledNotification::fromJsonText(entry);
            ids << (r ? r->id : entry);
        }
        return ids;
    }
};

class tst_NotificationService : public QObject {
    Q_OBJECT
private slots:
    void leadTimeAgainstNow_data();
    void leadTimeAgainstNow();
    void alertTextsAndChoices();
    void aosGivenInUtcSpeaksLocalTime();
    void recordJson();
    void recordDecodingRefusesWrongTypes_data();
    void recordDecodingRefusesWrongTypes();
    void idIsAStableFnv1aHash();
    void samePassTwiceGetsOneIdAndTwoRecords();
    void listingDropsPastPassesAndSorts();
    void undecodableEntryIsNeverWiped();
    void changesInQuickSuccessionLoseNothing();
    void cancel_data();
    void cancel();
    void recordNotStoredWithdrawsTheAlert();
    void refusedOrUnpreparedSchedulerStoresNothing();
    void answerIsDroppedForAClosedPageButTheRecordStays();
    void cancelAllEmptiesSchedulerAndList();
    void settings_data();
    void settings();
};

// The alert moment is AOS minus minutesBefore. For example, 3 − 5 = −2 minutes is already past, so
// it is refused. 3 − 3 = 0 puts the alert exactly at now, which is accepted. An AOS one minute in
// the past is refused even with no lead time.
void tst_NotificationService::leadTimeAgainstNow_data() {
    QTest::addColumn<int>("aosInMinutes");
    QTest::addColumn<int>("minutesBefore");
    QTest::addColumn<bool>("set");
    QTest::newRow("AOS in 3 min, 5 before: too late") << 3 << 5 << false;
    QTest::newRow("AOS in 3 min, 2 before") << 3 << 2 << true;
    QTest::newRow("alert moment is now") << 3 << 3 << true;
    QTest::newRow("AOS passed") << -1 << 0 << false;
}

// A refusal must leave no trace: the answer, the stored records, the scheduler requests and the
// listing all agree with the row.
void tst_NotificationService::leadTimeAgainstNow() {
    QFETCH(int, aosInMinutes);
    QFETCH(int, minutesBefore);
    QFETCH(bool, set);
    AlertFixture f;
    QCOMPARE(f.schedule(kNow.addSecs(aosInMinutes * 60), minutesBefore), std::optional(set));
    QCOMPARE(f.stored().size(), set ? 1 : 0);
    QCOMPARE(f.scheduler.requests.size(), set ? 1 : 0);
    QCOMPARE(f.service.getScheduledNotifications().size(), set ? 1 : 0);
}

void tst_NotificationService::alertTextsAndChoices() {
    AlertFixture f;
    // The call asks for sound, but the setting is off. The alert's playSound flag shows that the
    // call's choice and the setting's choice are combined.
    f.store.prefs()->setBool(PrefKeys::notifSoundEnabled, false);
    const QDateTime aos(QDate(2025, 3, 5), QTime(12, 34), Qt::LocalTime);
    QCOMPARE(f.schedule(aos), std::optional(true));

    QCOMPARE(f.scheduler.requests.size(), 1);
    const AlertRequest& a = f.scheduler.requests.first();
    QCOMPARE(a.title, QString::fromUtf8("🛰️ ISS Pass Alert"));
    QCOMPARE(a.body, QString("AOS in 5 minutes at 12:34"));
    QCOMPARE(a.expandedText, QString::fromUtf8("AOS in 5 min at 12:34\n"
                                               "Max Elevation: 45.0°\n"
                                               "AOS: 123.4° / LOS: 301.0°\n"
                                               "Duration: 9m 5s"));
    // fireAt is 12:34 minus 5 × 60 s, which is 12:29. The alert expires at AOS itself.
    QCOMPARE(a.fireAt, aos.addSecs(-5 * 60));
    QCOMPARE(a.expiresAt, aos);
    // The payload holds the name and the AOS as local wall-clock text to the millisecond, with no
    // zone suffix.
    QCOMPARE(a.payload, QString(R"({"satelliteName":"ISS","aosTime":"2025-03-05T12:34:00.000"})"));
    QVERIFY(!a.playSound);      // switched off in the settings
    QVERIFY(a.enableVibration); // on in both places

    const auto records = f.service.getScheduledNotifications();
    QCOMPARE(records.size(), 1);
    // The record's id is the scheduler request's numeric id written as decimal text. That link is
    // what lets a later cancel reach the alert.
    QCOMPARE(records[0].id, QString::number(a.id));
    QCOMPARE(records[0].notificationTime, aos.addSecs(-5 * 60));
    // The display form puts the day first: day-month-year, then hours and minutes.
    QCOMPARE(records[0].formattedAosTime(), QString("05-03-2025 12:34"));
}

void tst_NotificationService::aosGivenInUtcSpeaksLocalTime() {
    LocalZone zone("Asia/Kolkata"); // UTC+05:30 all year
    AlertFixture f;
    // Fixes the clock again, now that the process zone is Kolkata. Now is 10:00 local and AOS is
    // 12:34 local, so a 5-minute lead is accepted.
    Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(10, 0), Qt::LocalTime));
    // 07:04 UTC is 12:34 in Kolkata, handed over as the pass record's UTC instant.
    const QDateTime aosUtc(QDate(2025, 3, 5), QTime(7, 4), Qt::UTC);
    std::optional<bool> result;
    // Called directly with a null context, unlike the fixture's helper, which always supplies one.
    f.service.schedulePassNotification(aosUtc, "9m 5s", true, true, 5, 1.0, 2.0, 3.0, "ISS",
                                       nullptr, [&](bool ok) { result = ok; });
    QTRY_VERIFY(result.has_value());
    QVERIFY(*result);

    const AlertRequest& a = f.scheduler.requests.first();
    // The two values are compared as instants: 07:04 UTC minus 5 minutes is 06:59 UTC, which is
    // 12:29 in Kolkata.
    QCOMPARE(a.fireAt, aosUtc.addSecs(-5 * 60)); // the same instant
    QCOMPARE(a.body, QString("AOS in 5 minutes at 12:34"));
    QCOMPARE(a.payload, QString(R"({"satelliteName":"ISS","aosTime":"2025-03-05T12:34:00.000"})"));
    QCOMPARE(f.stored().size(), 1);
    // The stored record holds the AOS and the alert time as local wall-clock text, 12:34 and
    // 12:29, and not the UTC 07:04.
    QVERIFY2(f.stored()[0].contains(R"("aosTime":"2025-03-05T12:34:00.000",)"
                                    R"("notificationTime":"2025-03-05T12:29:00.000")"),
             qPrintable(f.stored()[0]));
    const auto records = f.service.getScheduledNotifications();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].formattedAosTime(), QString("05-03-2025 12:34"));
    // Although it was written as local text, the decoded aosTime equals the original UTC instant.
    QCOMPARE(records[0].aosTime, aosUtc);
    // The id is derived from the AOS instant as passed in, whatever its time spec.
    QCOMPARE(QString::number(NotificationService::_generateNotificationId("ISS", aosUtc)),
             records[0].id);
}

void tst_NotificationService::recordJson() {
    // The aggregate's field order is id, name, AOS, notification time, max elevation, AOS azimuth,
    // LOS azimuth, duration and minutes before. This matches the JSON key order expected below.
    const ScheduledNotification r{"123",
                                  "ISS",
                                  QDateTime(QDate(2025, 3, 5), QTime(7, 4), Qt::LocalTime),
                                  QDateTime(QDate(2025, 3, 5), QTime(6, 59), Qt::LocalTime),
                                  45.0,
                                  123.25,
                                  301.0,
                                  "9m 5s",
                                  5};
    // Whole reals keep their decimal point, as in 45.0 and 301.0. 123.25 is exact in binary, so
    // its text is stable.
    QCOMPARE(r.toJsonText(),
             QString(R"({"id":"123","satelliteName":"ISS","aosTime":"2025-03-05T07:04:00.000",)"
                     R"("notificationTime":"2025-03-05T06:59:00.000","maxElevation":45.0,)"
                     R"("aosAzimuth":123.25,"losAzimuth":301.0,"duration":"9m 5s",)"
                     R"("minutesBefore":5})"));
    QStringList keys;
    // ordered_json iterates in insertion order, so the keys collected here show the order in which
    // toJson built the object.
    const nlohmann::ordered_json json = r.toJson();
    for (auto it = json.begin(); it != json.end(); ++it)
        keys << QString::fromStdString(it.key());
    QCOMPARE(keys,
             (QStringList{"id", "satelliteName", "aosTime", "notificationTime", "maxElevation",
                          "aosAzimuth", "losAzimuth", "duration", "minutesBefore"}));
    QCOMPARE(r.formattedAosTime(), QString("05-03-2025 07:04"));

    // A round trip must reproduce identical text and keep the LocalTime spec, so that stored local
    // times are not shifted.
    const auto back = ScheduledNotification::fromJsonText(r.toJsonText());
    QVERIFY(back);
    QCOMPARE(back->toJsonText(), r.toJsonText());
    QCOMPARE(back->aosTime, r.aosTime);
    QCOMPARE(back->aosTime.timeSpec(), Qt::LocalTime);

    // An unknown value must not turn into null and spoil the whole list.
    ScheduledNotification odd = r;
    // NaN has no JSON number form. Decoding the encoded text must still succeed, or one record
    // would spoil the whole list.
    odd.maxElevation = std::numeric_limits<double>::quiet_NaN();
    QVERIFY(ScheduledNotification::fromJsonText(odd.toJsonText()));
}

void tst_NotificationService::recordDecodingRefusesWrongTypes_data() {
    QTest::addColumn<QString>("key");
    // An empty value means the key is removed instead of replaced.
    QTest::addColumn<QString>("value"); // JSON text put in place of the key's value, or absent
    QTest::newRow("id as number") << "id"
                                  << "123";
    QTest::newRow("minutes as real") << "minutesBefore"
                                     << "5.0";
    QTest::newRow("elevation as text") << "maxElevation"
                                       << R"("45")";
    QTest::newRow("date that does not parse") << "aosTime"
                                              << R"("tomorrow")";
    QTest::newRow("missing duration") << "duration"
                                      << "";
}

void tst_NotificationService::recordDecodingRefusesWrongTypes() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    // A valid record that uses kNow for both times, so each row's one change is the only reason
    // decoding can fail.
    const ScheduledNotification r{"1", "ISS", kNow, kNow, 1.0, 2.0, 3.0, "N/A", 5};
    nlohmann::ordered_json j = r.toJson();
    if (value.isEmpty())
        j.erase(key.toStdString());
    else
        j[key.toStdString()] = nlohmann::ordered_json::parse(value.toStdString());
    // Any single field of the wrong type, or missing, rejects the whole record. Text that is not
    // JSON is rejected too.
    QVERIFY(!ScheduledNotification::fromJson(j));
    QVERIFY(!ScheduledNotification::fromJsonText("{not json"));
    // Whole-number reals written by other writers still read.
    j = r.toJson();
    // An integer where a real is expected is accepted as 45.0. The reverse case, a real in the
    // integer minutesBefore field, is refused in the rows above.
    j["maxElevation"] = 45;
    QCOMPARE(ScheduledNotification::fromJson(j)->maxElevation, 45.0);
}

void tst_NotificationService::idIsAStableFnv1aHash() {
    // Published FNV-1a 32-bit test vectors.
    QCOMPARE(NotificationService::fnv1a32(""), 0x811c9dc5u);
    QCOMPARE(NotificationService::fnv1a32("a"), 0xe40c292cu);
    QCOMPARE(NotificationService::fnv1a32("foobar"), 0xbf9cf968u);

    // The hashed text is the name followed by the decimal milliseconds since the epoch. Taking the
    // hash modulo 0x7FFFFFFF keeps the id in non-negative int range.
    const QDateTime aos = QDateTime::fromMSecsSinceEpoch(1741168800123LL);
    const int id = NotificationService::_generateNotificationId("ISS", aos);
    QCOMPARE(quint32(id), NotificationService::fnv1a32("ISS1741168800123") % 0x7FFFFFFFu);
    QVERIFY(id >= 0);
    // The id changes with the name and with a 1 ms shift, so it depends on millisecond precision.
    QVERIFY(id != NotificationService::_generateNotificationId("SO-50", aos));
    QVERIFY(id != NotificationService::_generateNotificationId("ISS", aos.addMSecs(1)));
}

// The id depends only on the name and the AOS. Scheduling the same pass with another lead time
// reuses the id, so the scheduler replaces its alert, while the store keeps two records.
void tst_NotificationService::samePassTwiceGetsOneIdAndTwoRecords() {
    AlertFixture f;
    const QDateTime aos = kNow.addSecs(3600);
    QCOMPARE(f.schedule(aos), std::optional(true));
    QCOMPARE(f.schedule(aos, 10), std::optional(true));
    const QStringList ids = f.storedIds();
    QCOMPARE(ids.size(), 2);
    QCOMPARE(ids[0], ids[1]);
    QCOMPARE(f.scheduler.alerts.size(), 1); // the same id replaces the alert
    QCOMPARE(f.service.getScheduledNotifications().size(), 2);
}

void tst_NotificationService::listingDropsPastPassesAndSorts() {
    AlertFixture f;
    // Scheduled out of AOS order: SO-50 at +2 h, ISS at +1 h, AO-91 at +3 h.
    QCOMPARE(f.schedule(kNow.addSecs(7200), 5, "SO-50"), std::optional(true));
    QCOMPARE(f.schedule(kNow.addSecs(3600), 5, "ISS"), std::optional(true));
    QCOMPARE(f.schedule(kNow.addSecs(10800), 5, "AO-91"), std::optional(true));
    const QStringList before = f.stored();

    auto names = [&] {
        QStringList n;
        for (const auto& r : f.service.getScheduledNotifications())
            n << r.satelliteName;
        return n;
    };
    // The listing is sorted by AOS, while the stored list stays in insertion order.
    QCOMPARE(names(), (QStringList{"ISS", "SO-50", "AO-91"}));
    QCOMPARE(f.stored(), before); // nothing dropped, nothing written

    // ISS's alert has fired but its pass is still ahead: still listed.
    Clock::advance(3590 * 1000LL);
    QCOMPARE(names(), (QStringList{"ISS", "SO-50", "AO-91"}));

    Clock::advance(10 * 1000LL); // ISS's AOS is now
    // Reaching AOS exactly drops the record, so a pass counts as past once now is not before its
    // AOS. This listing also writes the pruned list back.
    QCOMPARE(names(), (QStringList{"SO-50", "AO-91"}));
    QCOMPARE(f.stored(), (QStringList{before[0], before[2]})); // stored order kept
}

void tst_NotificationService::undecodableEntryIsNeverWiped() {
    AlertFixture f;
    // PAST's AOS is at +600 s with a 5-minute lead. The advance of 900 s below moves past that AOS
    // while ISS at +7200 s is still ahead.
    QCOMPARE(f.schedule(kNow.addSecs(600), 5, "PAST"), std::optional(true));
    QCOMPARE(f.schedule(kNow.addSecs(7200), 5, "ISS"), std::optional(true));
    QStringList list = f.stored();
    // The broken entry sits between the two records.
    list.insert(1, "{broken");
    f.store.prefs()->setStringList(PrefKeys::scheduledNotifications, list);
    Clock::advance(900 * 1000LL); // PAST's pass has begun

    // With an undecodable entry in the list, the listing returns nothing at all, even for the
    // still-future ISS record.
    QVERIFY(f.service.getScheduledNotifications().isEmpty());
    QCOMPARE(f.stored(), list); // the listing changes nothing

    // A new scheduling prunes PAST, keeps the broken entry and ISS in stored order, and appends
    // SO-50. The broken entry moves to the front only because PAST, which stood before it, is
    // gone.
    QCOMPARE(f.schedule(kNow.addSecs(10800), 5, "SO-50"), std::optional(true));
    QCOMPARE(f.stored().size(), 3); // PAST dropped, the broken entry kept, SO-50 added
    QCOMPARE(f.stored()[0], "{broken");
    QCOMPARE(f.stored()[1], list[2]);

    const QString issId = ScheduledNotification::fromJsonText(list[2])->id;
    // Cancelling by id removes only the ISS record and leaves the undecodable entry alone.
    QVERIFY(f.service.cancelNotification(issId));
    QCOMPARE(f.stored().size(), 2);
    QCOMPARE(f.stored()[0], "{broken");
    QCOMPARE(ScheduledNotification::fromJsonText(f.stored()[1])->satelliteName, "SO-50");
}

void tst_NotificationService::changesInQuickSuccessionLoseNothing() {
    AlertFixture f;
    QCOMPARE(f.schedule(kNow.addSecs(3600), 5, "AO-7"), std::optional(true));
    const QString ao7 = f.storedIds().first();

    // The fake scheduler now holds both requests unanswered. This lets a cancellation run while
    // both schedulings are pending.
    f.scheduler.holdAnswers = true;
    std::optional<bool> first, second;
    f.start(&first, kNow.addSecs(7200), 5, "ISS");
    f.start(&second, kNow.addSecs(9000), 5, "SO-50");
    QTRY_COMPARE(f.scheduler.heldCount(), 2);
    // A cancellation while both wait for the scheduler.
    QVERIFY(f.service.cancelNotification(ao7));
    f.scheduler.releaseHeld();
    QTRY_VERIFY(first.has_value() && second.has_value());
    // The final listing shows that neither held scheduling brought AO-7 back or dropped the
    // other's record.
    QVERIFY(*first && *second);

    QStringList names;
    for (const auto& r : f.service.getScheduledNotifications())
        names << r.satelliteName;
    QCOMPARE(names, (QStringList{"ISS", "SO-50"}));
}

void tst_NotificationService::cancel_data() {
    // The placeholder "<stored>" is replaced by the id of the record scheduled in the test body.
    QTest::addColumn<QString>("id");      // "<stored>": the stored record's id
    QTest::addColumn<QString>("failure"); // "", "scheduler" or "store"
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("recordStays");
    QTest::addColumn<bool>("schedulerAsked");
    QTest::newRow("done") << "<stored>"
                          << "" << true << false << true;
    // A non-numeric id is refused before the scheduler is asked, and the record stays.
    QTest::newRow("not a number") << "12ab"
                                  << "" << false << true << false;
    // A numeric id that matches no record is still passed to the scheduler, and the answer is
    // true.
    QTest::newRow("matches no record") << "17"
                                       << "" << true << true << true;
    QTest::newRow("scheduler fails") << "<stored>"
                                     << "scheduler" << false << true << true;
    QTest::newRow("store fails") << "<stored>"
                                 << "store" << false << true << true;
}

void tst_NotificationService::cancel() {
    QFETCH(QString, id);
    QFETCH(QString, failure);
    QFETCH(bool, answer);
    QFETCH(bool, recordStays);
    QFETCH(bool, schedulerAsked);
    AlertFixture f;
    QCOMPARE(f.schedule(kNow.addSecs(3600)), std::optional(true));
    const QString stored = f.storedIds().first();
    if (id == "<stored>")
        id = stored;
    // Only the "scheduler" row makes the fake scheduler's cancel fail. The "store" row fails the
    // write instead.
    f.scheduler.cancelSucceeds = failure != "scheduler";
    if (failure == "store")
        f.store.prefs()->failWritesWith = "disk full";

    QCOMPARE(f.service.cancelNotification(id), answer);
    QCOMPARE(f.storedIds().contains(stored), recordStays);
    // Checking the reopened store too catches a removal that exists only in memory after a failed
    // write.
    QCOMPARE(f.storedIds(true).contains(stored), recordStays);
    QCOMPARE(!f.scheduler.cancelled.isEmpty(), schedulerAsked);
    if (answer && id == stored)
        QVERIFY(f.scheduler.alerts.isEmpty());
}

void tst_NotificationService::recordNotStoredWithdrawsTheAlert() {
    AlertFixture f;
    f.store.prefs()->failWritesWith = "disk full";
    // The request reached the scheduler, was then cancelled under the same id, and nothing was
    // stored. No alert is left without a record that could cancel it.
    QCOMPARE(f.schedule(kNow.addSecs(3600)), std::optional(false));
    QCOMPARE(f.scheduler.requests.size(), 1);
    QCOMPARE(f.scheduler.cancelled, QList<int>{f.scheduler.requests[0].id});
    QVERIFY(f.scheduler.alerts.isEmpty());
    QVERIFY(f.stored().isEmpty()); // this session lists what the file holds

    // The same pass already has a record that can cancel its alert: the alert stays.
    f.store.prefs()->failWritesWith.clear();
    QCOMPARE(f.schedule(kNow.addSecs(3600)), std::optional(true));
    f.store.prefs()->failWritesWith = "disk full";
    f.scheduler.cancelled.clear();
    // The same pass with another lead time gets the same id. Its alert stays, since the existing
    // record can still cancel it.
    QCOMPARE(f.schedule(kNow.addSecs(3600), 10), std::optional(false));
    QVERIFY(f.scheduler.cancelled.isEmpty());
    QCOMPARE(f.scheduler.alerts.size(), 1);
    QCOMPARE(f.storedIds().size(), 1);

    // A stored list of the wrong type can list nothing: the alert is withdrawn.
    f.store.prefs()->failWritesWith.clear();
    // A plain string under the list key. With AOS at +5000 s the id differs, so an alert count
    // that stays at 1 shows the new alert was withdrawn.
    f.store.prefs()->setString(PrefKeys::scheduledNotifications, "oops");
    QCOMPARE(f.schedule(kNow.addSecs(5000)), std::optional(false));
    QCOMPARE(f.scheduler.alerts.size(), 1);
    QVERIFY(f.service.getScheduledNotifications().isEmpty());
}

void tst_NotificationService::refusedOrUnpreparedSchedulerStoresNothing() {
    AlertFixture f;
    // An unavailable scheduler refuses the scheduling, and no record is written.
    f.scheduler.available = false; // a desktop without a notification server
    QCOMPARE(f.schedule(kNow.addSecs(3600)), std::optional(false));
    QVERIFY(f.stored().isEmpty());

    // A failed preparation is tried again before the next scheduling.
    f.scheduler.available = true;
    f.scheduler.initialiseSucceeds = false;
    f.scheduler.initialiseCalls = 0;
    // A second service on the same fake scheduler, with the call counter reset, so its preparation
    // attempts can be counted.
    NotificationService fresh(&f.scheduler);
    fresh.initialize();
    QVERIFY(!fresh.isInitialized());
    std::optional<bool> result;
    fresh.schedulePassNotification(kNow.addSecs(3600), "N/A", true, true, 5, 0, 0, 0, "ISS",
                                   nullptr, [&](bool ok) { result = ok; });
    QTRY_VERIFY(result.has_value());
    QVERIFY(!*result);
    // One call came from initialize() and one from the retry before scheduling. After the retry
    // failed, no request was sent, so the count stays at the single earlier request.
    QCOMPARE(f.scheduler.initialiseCalls, 2);
    QVERIFY(f.stored().isEmpty());
    QVERIFY(f.scheduler.requests.size() == 1); // only the refused one reached the scheduler

    f.scheduler.initialiseSucceeds = true;
    // A successful preparation installs the tap handler on the scheduler. A later initialize()
    // makes no further call, so the count stays at 3.
    fresh.initialize();
    QVERIFY(fresh.isInitialized());
    QVERIFY(f.scheduler.onTap);
    fresh.initialize();
    QCOMPARE(f.scheduler.initialiseCalls, 3); // once prepared, never again

    // A settings value of the wrong type fails the scheduling.
    f.store.prefs()->setString(PrefKeys::notifSoundEnabled, "yes");
    // A wrong-typed sound setting makes the scheduling fail, and nothing is stored.
    QCOMPARE(f.schedule(kNow.addSecs(3600)), std::optional(false));
    QVERIFY(f.stored().isEmpty());
}

void tst_NotificationService::answerIsDroppedForAClosedPageButTheRecordStays() {
    AlertFixture f;
    auto* page = new QObject;
    std::optional<bool> result;
    f.start(&result, kNow.addSecs(3600), 5, "ISS", page);
    // The context is deleted before the answer can arrive. The record is still written, but the
    // callback must not run; the 10 ms wait gives a late delivery the chance to show.
    delete page;
    QTRY_COMPARE(f.stored().size(), 1);
    QTest::qWait(10);
    QVERIFY(!result.has_value());
}

void tst_NotificationService::cancelAllEmptiesSchedulerAndList() {
    AlertFixture f;
    QCOMPARE(f.schedule(kNow.addSecs(3600), 5, "ISS"), std::optional(true));
    QCOMPARE(f.schedule(kNow.addSecs(7200), 5, "SO-50"), std::optional(true));

    f.scheduler.cancelSucceeds = false;
    // When the scheduler fails, the records stay, because their alerts are still set.
    QVERIFY(!f.service.cancelAllNotifications());
    QCOMPARE(f.stored().size(), 2); // still listed, since still set

    f.scheduler.cancelSucceeds = true;
    QVERIFY(f.service.cancelAllNotifications());
    QVERIFY(f.scheduler.alerts.isEmpty());
    // Success removes the key entirely instead of storing an empty list.
    QVERIFY(!f.store.prefs()->containsKey(PrefKeys::scheduledNotifications));
}

void tst_NotificationService::settings_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("absent");
    QTest::addColumn<int>("written");
    // The absent column gives each setting's default: alerts off, sound and vibration on, 5
    // minutes before. The written column gives a value that differs from that default.
    QTest::newRow("alerts allowed") << "enabled" << 0 << 1;
    QTest::newRow("sound") << "sound" << 1 << 0;
    QTest::newRow("vibration") << "vibration" << 1 << 0;
    QTest::newRow("minutes before") << "minutes" << 5 << 15;
}

void tst_NotificationService::settings() {
    QFETCH(QString, setting);
    QFETCH(int, absent);
    QFETCH(int, written);
    TempStore store;
    // The QCOMPARE against the reopened store below shows that the singleton's writes land in the
    // TempStore created just above.
    auto& s = NotificationSettingsManager::_instance();
    auto read = [&]() -> int {
        if (setting == "enabled")
            return s.isNotificationEnabled();
        if (setting == "sound")
            return s.isSoundEnabled();
        if (setting == "vibration")
            return s.isVibrationEnabled();
        return s.getMinutesBefore();
    };
    auto write = [&](int v) {
        if (setting == "enabled")
            s.setNotificationEnabled(v);
        else if (setting == "sound")
            s.setSoundEnabled(v);
        else if (setting == "vibration")
            s.setVibrationEnabled(v);
        else
            s.setMinutesBefore(v);
    };
    QCOMPARE(read(), absent);
    write(written);
    QCOMPARE(read(), written);
    // Reading the default wrote nothing, and the setter wrote exactly one key.
    QCOMPARE(store.reopen()->getKeys().size(), 1);

    store.prefs()->failWritesWith = "disk full";
    // A failed write is reported by throwing PreferencesError, not silently ignored.
    QVERIFY_THROWS_EXCEPTION(PreferencesError, write(absent));
    store.prefs()->failWritesWith.clear();
    // The only key present is the one the setter wrote. Overwriting it with text makes the typed
    // read throw.
    const QString key = store.reopen()->getKeys().first();
    store.prefs()->setString(key, "wrong type");
    QVERIFY_THROWS_EXCEPTION(PreferencesError, read());
}

SKELVOR_TEST_MAIN(tst_NotificationService)
#include "tst_notification_service.moc"
