/*
 * Tests ApiHitCounter, which counts N2YO API calls per UTC date and per key, keeps the count,
 * reset date and SHA-256 digests of today's keys in preferences, and publishes the fraction of a
 * 1000-call limit through percentageNotifier. It warns with a snack bar once on reaching 80% and
 * once on reaching the limit. Each test builds a CounterFixture, which fixes the clock, clears the
 * counter's in-memory state and puts key A in the credential store; tests call check() first where
 * the stored date and key matter. The ApiHitCounterBar tests check the colour and width it draws
 * for a fraction and that it loads the stored count.
 */
#include "app/n2yo/api_hit_counter.h"
#include "app/widgets/api_hit_counter_bar.h"
#include "app/settings/preference_keys.h"
#include "platform/clock.h"
#include "platform/snack_bar.h"
#include "support/temp_store.h"
#include "support/test_main.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

namespace {
// Two different keys so their digests can be told apart in the stored list.
const QString kKeyA = "KEYA-ABCDE-FGHIJ-KLMNO";
const QString kKeyB = "KEYB-PQRST-UVWXY-Z0123";
// 10:00 UTC, so thirteen hours later is 23:00 on the same date and one more hour is the next date.
const QDateTime kDay1(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
} // namespace

// One counting world: a temporary store with key A in the credential store, a fixed clock, a
// shown window for the warnings, and the in-memory state of a fresh process.
struct CounterFixture {
    TempStore store;
    QWidget window;
    QList<SnackBar*> seen;

    CounterFixture() {
        Clock::setFixed(kDay1);
        ApiHitCounter::resetInMemoryState();
        useKey(kKeyA);
        window.resize(400, 300);
        window.show();
    }
    ~CounterFixture() { Clock::reset(); }

    // Changes the key that the next check() reads from the credential store.
    void useKey(const QString& key) { store.credentials()->values["n2yo_api_key"] = key; }

    QString check() {
        // Runs checkAndResetIfNeeded and waits up to 2 s for its callback; returns the callback's
        // error, empty on success, or "no answer" if it never ran.
        bool answered = false;
        QString error;
        ApiHitCounter::checkAndResetIfNeeded(&window, [&](QString e) {
            answered = true;
            error = e;
        });
        if (!QTest::qWaitFor([&] { return answered; }, 2000))
            return "no answer";
        return error;
    }

    // The warnings shown since the last call, oldest first.
    QStringList newWarnings() {
        QStringList texts;
        // Only the bar currently shown is read, and a bar already returned is skipped, so a
        // warning still on screen from an earlier step is not counted twice.
        if (SnackBar* bar = SnackBar::current(&window); bar && !seen.contains(bar)) {
            seen << bar;
            texts << bar->text();
        }
        return texts;
    }

    QByteArray storeFile() const {
        // Raw bytes of the preferences file, used to prove that no whole key was written to it.
        QFile f(store.prefs()->filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

class tst_ApiHitCounter : public QObject {
    Q_OBJECT
private slots:
    void warnings_data();
    void warnings();
    void warningLooksAsTheToolkitsFloatingMessage_data();
    void warningLooksAsTheToolkitsFloatingMessage();
    void warningForAClosedPageIsDropped();
    void newDateRestartsThePeriod();
    void keyChangesWithinAndAcrossDates();
    void onlyDigestsOfKeysAreStored();
    void wholeKeyFromEarlierReleaseCountsAsItsDigest();
    void storeFailuresReachTheCaller();
    void barColourAndFill_data();
    void barColourAndFill();
    void barLoadsTheStoredCount();
};

void tst_ApiHitCounter::warnings_data() {
    QTest::addColumn<int>("startCount");
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QStringList>("expected"); // one entry per step: "80", "limit" or ""

    // 799 + 1 reaches 800 and gives the 80% warning; the next steps stay quiet.
    QTest::newRow("799 to 800 warns once")
        << 799 << QList<int>{1, 1, 1} << QStringList{"80", "", ""};
    QTest::newRow("1000 warns once, 1001 nothing")
        << 999 << QList<int>{1, 1} << QStringList{"limit", ""};
    // 790 + 215 = 1005 passes both thresholds in one step, and only the limit warning is shown.
    QTest::newRow("790 + 215 only the limit, never a late 80")
        << 790 << QList<int>{215, 1} << QStringList{"limit", ""};
    // Starting at 1000 with fresh in-memory state, the next call still warns once.
    QTest::newRow("process restarted at or above the limit")
        << 1000 << QList<int>{1, 1} << QStringList{"limit", ""};
    // 700 + 150 = 850 warns at 80%, + 150 = 1000 warns at the limit, + 150 says nothing.
    QTest::newRow("80 then limit")
        << 700 << QList<int>{150, 150, 150} << QStringList{"80", "limit", ""};
    // Zero and negative steps leave the count unchanged and show nothing.
    QTest::newRow("+0 nothing") << 799 << QList<int>{0, -3} << QStringList{"", ""};
}

void tst_ApiHitCounter::warnings() {
    QFETCH(int, startCount);
    QFETCH(QList<int>, steps);
    QFETCH(QStringList, expected);
    CounterFixture f;
    QCOMPARE(f.check(), QString());
    // Set after check(), so the count starts from this value whatever the first check stores.
    f.store.prefs()->setInt(PrefKeys::apiHitCounter, startCount);

    qint64 count = startCount;
    for (int i = 0; i < steps.size(); ++i) {
        ApiHitCounter::incrementByAndCheck(&f.window, steps[i]);
        // Negative steps add nothing.
        count += qMax(0, steps[i]);
        QCOMPARE(ApiHitCounter::getCurrentCount(), count);
        // The fraction is capped at 1.0 and only updated on a positive step: 790 + 215 gives
        // min(1.0, 1.005) = 1.0, while zero steps leave it at its fresh 0.
        QCOMPARE(ApiHitCounter::percentageNotifier().value(),
                 steps[i] > 0 ? qMin(1.0, count / 1000.0) : 0.0);
        QStringList want;
        if (expected[i] == "80")
            want << ApiHitCounter::warning80Text();
        else if (expected[i] == "limit")
            want << ApiHitCounter::limitWarningText();
        QCOMPARE(f.newWarnings(), want);
    }
}

void tst_ApiHitCounter::warningLooksAsTheToolkitsFloatingMessage_data() {
    QTest::addColumn<int>("startCount");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("80%") << 799
                         << QString::fromUtf8("⚠️ You've reached 80% of your N2YO API limit")
                         << QRgb(0xFFF57C00);
    QTest::newRow("limit") << 999 << QString::fromUtf8("🚫 You've reached your daily N2YO API limit")
                           << QRgb(0xFFD32F2F);
}

void tst_ApiHitCounter::warningLooksAsTheToolkitsFloatingMessage() {
    QFETCH(int, startCount);
    QFETCH(QString, text);
    QFETCH(QRgb, colour);
    CounterFixture f;
    f.store.prefs()->setInt(PrefKeys::apiHitCounter, startCount);
    ApiHitCounter::incrementAndCheck(&f.window);
    SnackBar* bar = SnackBar::current(&f.window);
    QVERIFY(bar);
    QCOMPARE(bar->text(), text);
    // Compared with rgba() so that alpha must match too; the bar floats with a margin of 16 and a
    // radius of 8.
    QCOMPARE(bar->options().background.rgba(), colour);
    QVERIFY(bar->options().floating);
    QCOMPARE(bar->options().margin, 16);
    QCOMPARE(bar->options().radius, 8);
    QCOMPARE(bar->options().durationMs, SnackBarOptions::kDefaultDurationMs);
}

void tst_ApiHitCounter::warningForAClosedPageIsDropped() {
    CounterFixture f;
    f.store.prefs()->setInt(PrefKeys::apiHitCounter, 799);
    auto* page = new QWidget(&f.window);
    QPointer<QWidget> context(page);
    // The page is deleted first, so the counter receives a null context.
    delete page;
    ApiHitCounter::incrementAndCheck(context);
    // The count still reaches 800, but no warning is shown anywhere.
    QCOMPARE(ApiHitCounter::getCurrentCount(), 800);
    QVERIFY(!SnackBar::current(&f.window));
}

void tst_ApiHitCounter::newDateRestartsThePeriod() {
    CounterFixture f;
    QCOMPARE(f.check(), QString());
    f.store.prefs()->setInt(PrefKeys::apiHitCounter, 990);
    ApiHitCounter::incrementByAndCheck(&f.window, 20);
    QCOMPARE(f.newWarnings(), QStringList{ApiHitCounter::limitWarningText()});
    QCOMPARE(ApiHitCounter::percentageNotifier().value(), 1.0);

    // Same date: nothing restarts, whatever the time.
    Clock::advance(13 * 3600 * 1000LL); // 23:00 UTC
    QCOMPARE(f.check(), QString());
    QCOMPARE(ApiHitCounter::getCurrentCount(), 1010);

    // One more hour is 00:00 UTC on the next date: the count restarts, the new date is stored, and
    // the key list holds only the current key's digest.
    Clock::advance(3600 * 1000LL); // 00:00 UTC on the next date
    QCOMPARE(f.check(), QString());
    QCOMPARE(ApiHitCounter::getCurrentCount(), 0);
    QCOMPARE(ApiHitCounter::percentageNotifier().value(), 0.0);
    QCOMPARE(f.store.prefs()->getString(PrefKeys::lastResetDate), QString("2025-03-02"));
    QCOMPARE(f.store.prefs()->getStringList(PrefKeys::usedApiKeysToday),
             QStringList{ApiHitCounter::keyDigest(kKeyA)});

    // Both warnings can show again.
    ApiHitCounter::incrementByAndCheck(&f.window, 800);
    QCOMPARE(f.newWarnings(), QStringList{ApiHitCounter::warning80Text()});
    ApiHitCounter::incrementByAndCheck(&f.window, 200);
    QCOMPARE(f.newWarnings(), QStringList{ApiHitCounter::limitWarningText()});
}

void tst_ApiHitCounter::keyChangesWithinAndAcrossDates() {
    CounterFixture f;
    const QString a = ApiHitCounter::keyDigest(kKeyA);
    const QString b = ApiHitCounter::keyDigest(kKeyB);
    auto* prefs = f.store.prefs();

    QCOMPARE(f.check(), QString());
    ApiHitCounter::incrementByAndCheck(&f.window, 10);

    f.useKey(kKeyB); // A -> B on one date: a new period with both keys
    QCOMPARE(f.check(), QString());
    QCOMPARE(ApiHitCounter::getCurrentCount(), 0);
    // Both digests are kept in the order used, and the last key is B.
    QCOMPARE(prefs->getStringList(PrefKeys::usedApiKeysToday), (QStringList{a, b}));
    QCOMPARE(prefs->getString(PrefKeys::lastApiKey), b);
    ApiHitCounter::incrementByAndCheck(&f.window, 7);

    // The count from B's period goes on, and the list is unchanged.
    f.useKey(kKeyA); // B -> A on the same date: A was used today, the count goes on
    QCOMPARE(f.check(), QString());
    QCOMPARE(ApiHitCounter::getCurrentCount(), 7);
    QCOMPARE(prefs->getStringList(PrefKeys::usedApiKeysToday), (QStringList{a, b}));

    // On a new date only the key in use is kept.
    Clock::advance(24 * 3600 * 1000LL); // A on the next date
    QCOMPARE(f.check(), QString());
    QCOMPARE(ApiHitCounter::getCurrentCount(), 0);
    QCOMPARE(prefs->getStringList(PrefKeys::usedApiKeysToday), QStringList{a});
    QCOMPARE(prefs->getString(PrefKeys::lastApiKey), a);
}

void tst_ApiHitCounter::onlyDigestsOfKeysAreStored() {
    CounterFixture f;
    QStringList written;
    // Records every value written to the last key and to the list of today's keys.
    QObject::connect(f.store.prefs(), &Preferences::changed, [&](const QString& key) {
        if (key == PrefKeys::lastApiKey)
            written << *f.store.prefs()->getString(key);
        if (key == PrefKeys::usedApiKeysToday)
            written << *f.store.prefs()->getStringList(key);
    });
    QCOMPARE(f.check(), QString());
    f.useKey(kKeyB);
    QCOMPARE(f.check(), QString());
    Clock::advance(24 * 3600 * 1000LL);
    QCOMPARE(f.check(), QString());

    // At least six values over the three checks, each of which must be 64 lowercase hex digits.
    QVERIFY(written.size() >= 6);
    const QRegularExpression digest("^[0-9a-f]{64}$");
    for (const QString& value : written)
        QVERIFY2(digest.match(value).hasMatch(), qPrintable(value));
    // SHA-256 as published ("abc").
    QCOMPARE(ApiHitCounter::keyDigest("abc"),
             QString("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // An empty key gives an empty string, not a digest.
    QCOMPARE(ApiHitCounter::keyDigest(""), QString());
    const QByteArray file = f.storeFile();
    QVERIFY(!file.isEmpty());
    // The whole keys appear nowhere in the file.
    QVERIFY(!file.contains(kKeyA.toUtf8()));
    QVERIFY(!file.contains(kKeyB.toUtf8()));
}

void tst_ApiHitCounter::wholeKeyFromEarlierReleaseCountsAsItsDigest() {
    CounterFixture f;
    auto* prefs = f.store.prefs();
    // Stored as it was before digests: the whole key in both fields, on today's date.
    prefs->setString(PrefKeys::lastResetDate, "2025-03-01");
    prefs->setString(PrefKeys::lastApiKey, kKeyA);
    prefs->setStringList(PrefKeys::usedApiKeysToday, {kKeyA});
    prefs->setInt(PrefKeys::apiHitCounter, 42);

    QCOMPARE(f.check(), QString());
    // The stored whole key is taken as matching key A's digest, so the count goes on and both
    // fields are rewritten as digests.
    QCOMPARE(ApiHitCounter::getCurrentCount(), 42); // the same key: no restart
    QCOMPARE(prefs->getString(PrefKeys::lastApiKey), ApiHitCounter::keyDigest(kKeyA));
    QCOMPARE(prefs->getStringList(PrefKeys::usedApiKeysToday),
             QStringList{ApiHitCounter::keyDigest(kKeyA)});
    QVERIFY(!f.storeFile().contains(kKeyA.toUtf8()));
}

void tst_ApiHitCounter::storeFailuresReachTheCaller() {
    CounterFixture f;
    // A credential read failure reaches the callback, and no reset date is stored.
    f.store.credentials()->failReadsWith = "keyring locked";
    QCOMPARE(f.check(), QString("keyring locked"));
    QVERIFY(!f.store.prefs()->getString(PrefKeys::lastResetDate));

    f.store.credentials()->failReadsWith.clear();
    f.store.prefs()->failWritesWith = "disk full";
    // A write failure reaches the callback, while incrementAndCheck throws PreferencesError.
    QCOMPARE(f.check(), QString("disk full"));
    QVERIFY_THROWS_EXCEPTION(PreferencesError, ApiHitCounter::incrementAndCheck(&f.window));

    f.store.prefs()->failWritesWith.clear();
    // A count stored as text cannot be read, so reading and incrementing both throw.
    f.store.prefs()->setString(PrefKeys::apiHitCounter, "seven");
    QVERIFY_THROWS_EXCEPTION(PreferencesError, ApiHitCounter::getCurrentCount());
    QVERIFY_THROWS_EXCEPTION(PreferencesError, ApiHitCounter::incrementAndCheck(&f.window));
}

void tst_ApiHitCounter::barColourAndFill_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("fill");
    // 0.79 and 0.8 share a width of 40 and differ only in colour; 1.0 and 1.5 share 50, so values
    // above 1 draw no wider.
    QTest::newRow("0.79 green") << 0.79 << QRgb(0xFF4CAF50) << 40;
    QTest::newRow("0.8 orange") << 0.8 << QRgb(0xFFFF9800) << 40;
    QTest::newRow("1.0 red, full") << 1.0 << QRgb(0xFFF44336) << 50;
    QTest::newRow("1.5 red, still full") << 1.5 << QRgb(0xFFF44336) << 50;
}

void tst_ApiHitCounter::barColourAndFill() {
    QFETCH(double, value);
    QFETCH(QRgb, colour);
    QFETCH(int, fill);
    CounterFixture f;
    QCOMPARE(ApiHitCounterBar::fillColorFor(value).rgba(), colour);
    QCOMPARE(ApiHitCounterBar::fillWidthFor(value), fill);

    // What is drawn: the fill's colour inside it, the track beyond it.
    ApiHitCounterBar bar;
    bar.resize(bar.sizeHint());
    QTest::qWait(0); // lets the bar load the stored (absent) count first
    ApiHitCounter::percentageNotifier().setValue(value);
    QImage image(bar.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // over the top bar, no fill
    // The bar is centred horizontally and sits at the bottom, so y is the middle of its height.
    const int left = (bar.width() - ApiHitCounterBar::kBarWidth) / 2;
    const int y = bar.height() - ApiHitCounterBar::kBarHeight / 2;
    // Sampled halfway into the fill.
    QCOMPARE(image.pixel(left + fill / 2, y), colour);
    if (fill < ApiHitCounterBar::kBarWidth) {
        // Four pixels past the fill's end lies the track: grey with red near 77 and red equal to
        // blue.
        const QColor track = image.pixelColor(left + fill + 4, y);
        QVERIFY2(qAbs(track.red() - 77) <= 2 && track.red() == track.blue(),
                 qPrintable(track.name(QColor::HexArgb)));
    }
}

void tst_ApiHitCounter::barLoadsTheStoredCount() {
    CounterFixture f;
    f.store.prefs()->setInt(PrefKeys::apiHitCounter, 900);
    // The value stays 0 until a bar exists; building the bar loads the stored 900 as 0.9.
    QCOMPARE(ApiHitCounter::percentageNotifier().value(), 0.0);
    ApiHitCounterBar bar;
    QTRY_COMPARE(ApiHitCounter::percentageNotifier().value(), 0.9);
    QCOMPARE(bar.accessibleName(), QString("API Hits"));
}

SKELVOR_TEST_MAIN(tst_ApiHitCounter)
#include "tst_api_hit_counter.moc"
