/*
 * Drives the new-QSO page through a real window and navigator by typing into its fields and
 * clicking its buttons, then checks the saved log, the snack-bar message and the state of the
 * widgets. Each test builds an Env, which points the global storage at a temporary folder of its
 * own and seeds the preferences with an own callsign and grid. open() makes the page the
 * navigator's root, while the edit tests push a page built from a listed record and its index onto
 * a navigator of their own. Statistics loads, save hooks and image sweeps finish after the event
 * loop turns, so checks on them wait with QTRY macros.
 */
#include "qso/new_qso_page.h"
#include "qso/qso_list_page.h"

#include "app/settings/preference_keys.h"
#include "app/shell/placeholder_page.h"
#include "app/theme/global_flags.h"
#include "platform/app_paths.h"
#include "platform/navigator.h"
#include "platform/rebuild_notifier.h"
#include "platform/snack_bar.h"
#include "qso/qso_log_moved_dialog.h"
#include "qso/qso_statistics_card.h"

#include "qso_fixtures.h"
#include "support/fake_share_service.h"
#include "support/temp_store.h"
#include "support/test_main.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace QsoFixtures;

namespace {

// A complete form, as typed.
QsoFormTexts typical() {
    // Each text is already in its stored shape, so saving this form reads back unchanged except
    // for any field a test replaces.
    return {"QX7ZRV", "JN46AB", "20250301", "14:30:00", "ISS",
            "FM",     "2M",     "145.990",  "70CM",     "437.800"};
}

// Lists the texts in the page's field-index order, Callsign first and RxFreq last, so entry i
// belongs to page.field(i) and can be compared with expected[field].
QStringList asList(const QsoFormTexts& t) {
    return {t.callsign, t.grid,   t.date,   t.time,   t.satellite,
            t.mode,     t.txBand, t.txFreq, t.rxBand, t.rxFreq};
}

// Same order as asList, so a stored record compares with a form entry by entry.
QStringList storedTexts(const QsoRecord& r) {
    return {r.callsign(), r.grid(),   r.qsoDate(), r.timeOn(), r.satellite(),
            r.mode(),     r.txBand(), r.txFreq(),  r.rxBand(), r.rxFreq()};
}

// keyClicks appends to whatever a field already holds, so each field is cleared first; the text
// then arrives as key events, the way a user types it.
void type(HomePage2& page, const QsoFormTexts& t) {
    const QStringList texts = asList(t);
    for (int i = 0; i < HomePage2::kFieldCount; ++i) {
        page.field(i)->clear();
        QTest::keyClicks(page.field(i), texts[i]);
    }
}

// Returns an empty string when no snack bar is showing, which lets tests assert that no message
// appeared.
QString message(QWidget* page) {
    SnackBar* bar = SnackBar::current(page);
    return bar ? bar->text() : QString();
}

// One window with the navigator, the log in a folder of its own and the preferences in a
// temporary store; the page under test is the root (the tab) unless one is pushed.
struct Env {
    TempStore store;
    QTemporaryDir documents;
    // Declared after documents because members are initialised in declaration order, so
    // documents.path() exists when the storage is built.
    TestQsoStorage storage{documents.path()};
    QStackedWidget host;
    // Owned by the fixture rather than by the navigator: the destructor deletes it once the
    // navigator is gone.
    HomePage2* tab = nullptr;
    std::unique_ptr<Navigator> nav;
    // Shared with the hook: it runs on a later turn, which may come after this fixture is gone.
    std::shared_ptr<int> hookRuns = std::make_shared<int>(0);

    // Installs this storage as the global instance the page saves through, and counts every save
    // through its hook.
    Env() {
        QsoStorageManager::setInstance(&storage);
        storage.onQsoSaved = [runs = hookRuns](const QsoRecord&) { ++*runs; };
        // The surrounding blanks and the lower case let the add test check that the own callsign
        // is upper-cased with its blanks kept and that the grid is upper-cased.
        store.prefs()->setString(PrefKeys::defaultCallsign, "  qx9abc ");
        store.prefs()->setString(PrefKeys::defaultGridLocation, "jn45ab");
    }
    // The navigator is released before the page it was given, and the global instance is cleared
    // last because the storage is destroyed with the fixture right after.
    ~Env() {
        nav.reset();
        delete tab;
        QsoStorageManager::setInstance(nullptr);
    }
    // The size gives every row of the page room; qWait(0) lets queued events run once, so the
    // window is shown before a test starts typing.
    HomePage2& open() {
        tab = new HomePage2;
        nav = std::make_unique<Navigator>(&host, tab);
        host.resize(900, 1100);
        host.show();
        QTest::qWait(0);
        return *tab;
    }
    // The log file inside documents that the storage reads and writes; tests check whether it
    // exists to see if anything was saved.
    QString logPath() const { return storage._getQsoFile(); }
};

// Same time and timestamp for every record. The own callsign QX7ZRV differs from the preference
// default, so an update shows which of the two it writes.
QsoRecord recordOn(const QString& callsign, const QString& date, const QString& grid = "JN46") {
    return QsoRecord(callsign, "ISS", date, "12:00:00", "FM", grid, "2M", "145.990", "70CM",
                     "437.800", "QX7ZRV", "JN45", QsoTimestamp(2024, 1, 15, 12, 0, 5));
}

// Uses the storage's own encoding, so the page reads these records as a log it saved itself.
void writeLog(const QString& path, const QList<QsoRecord>& records) {
    QVERIFY(writeBytes(path, QsoStorageManager::encode(records)));
}

} // namespace

class tst_NewQsoPage : public QObject {
    Q_OBJECT
private slots:
    // Also runs before each test, because some tests set the clock to other instants and cleanup
    // resets it.
    void initTestCase() { useBerlinAndFixedClock(); }
    void init() {
        useBerlinAndFixedClock();
        // Removes statistics images left behind by an earlier test, which the sweep test relies on
        // when it counts files.
        QDir(AppPaths::tempFolder()).removeRecursively();
    }
    // Dark mode and the clock are global, so each test's changes are undone here.
    void cleanup() {
        isDarkMode = false;
        Clock::reset();
    }

    void valuesAreStoredAsTheFormRulesSay_data();
    void valuesAreStoredAsTheFormRulesSay();
    void addSavesOnceAndKeepsTheButtonDisabledUntilAClear();
    void requiredUnderEmptyFieldsAndNothingSaved();
    void unreadableDefaultStopsWithoutAMessage();
    void failingWriteKeepsTheForm();
    void presetButton_data();
    void presetButton();
    void autocompleteOffersContainingNamesInCatalogueOrder();
    void utcButtonFillsDateAndTime();
    void rebuildKeepsTypedTextAndRecolours();
    void tabRunsAlongTheRows();
    void editPageUpdatesAndClosesItself();
    void editRefusesWhenTheRecordIsNoLongerThere_data();
    void editRefusesWhenTheRecordIsNoLongerThere();
    void saveIntoAnUnreadableLogNamesTheSetAsideFile();
    void viewListPushesTheListAndReloadsOnReturn();
    void statisticsCardStepsThroughTheYears();
    void statisticsImage_data();
    void statisticsImage();
    void sweepDeletesOldStatisticsImagesOnly();
};

void tst_NewQsoPage::valuesAreStoredAsTheFormRulesSay_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Blanks alone in Mode still count as filled, since Add is enabled, but they are stored
    // trimmed to nothing.
    QTest::newRow("blanks only") << int(HomePage2::Mode) << "   "
                                 << "";
    // Four digits, HH:MM and six digits become HH:MM:SS; a one-digit hour like 2:30 and a dot
    // separator like 14.30 are stored exactly as typed.
    QTest::newRow("1430") << int(HomePage2::Time) << "1430"
                          << "14:30:00";
    QTest::newRow("14:30") << int(HomePage2::Time) << "14:30"
                           << "14:30:00";
    QTest::newRow("143000") << int(HomePage2::Time) << "143000"
                            << "14:30:00";
    QTest::newRow("14:30:00") << int(HomePage2::Time) << "14:30:00"
                              << "14:30:00";
    QTest::newRow("2:30") << int(HomePage2::Time) << "2:30"
                          << "2:30";
    QTest::newRow("14.30") << int(HomePage2::Time) << "14.30"
                           << "14.30";
    // The callsign and grid are trimmed and upper-cased, the frequency is only trimmed, the
    // satellite is trimmed with its case kept, and the band is upper-cased.
    QTest::newRow("callsign") << int(HomePage2::Callsign) << " ab1cd "
                              << "AB1CD";
    QTest::newRow("frequency") << int(HomePage2::TxFreq) << " 145.990 "
                               << "145.990";
    QTest::newRow("satellite") << int(HomePage2::Satellite) << " iss "
                               << "iss";
    QTest::newRow("grid") << int(HomePage2::Grid) << " jn46ab "
                          << "JN46AB";
    QTest::newRow("band") << int(HomePage2::RxBand) << "70cm"
                          << "70CM";
}

// Saves the typical form with one field replaced and expects the typical texts back except in that
// field; for example, Time typed as 1430 reads back as 14:30:00.
void tst_NewQsoPage::valuesAreStoredAsTheFormRulesSay() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Env env;
    HomePage2& page = env.open();
    type(page, typical());
    page.field(field)->clear();
    QTest::keyClicks(page.field(field), typed);
    // Every row must leave Add enabled, the blanks-only Mode row included.
    QVERIFY(page.addButton()->isEnabled());
    QTest::mouseClick(page.addButton(), Qt::LeftButton);
    const QList<QsoRecord> log = env.storage.loadQsos();
    QCOMPARE(log.size(), 1);
    QStringList expected = asList(typical());
    expected[field] = stored;
    QCOMPARE(storedTexts(log.first()), expected);
}

void tst_NewQsoPage::addSavesOnceAndKeepsTheButtonDisabledUntilAClear() {
    Env env;
    HomePage2& page = env.open();
    // On an empty form the button reads Add QSO and is disabled, and the card stays hidden because
    // the log holds nothing.
    QCOMPARE(page.addButton()->text(), QString("Add QSO"));
    QVERIFY(!page.addButton()->isEnabled());
    QVERIFY(!page.statisticsCard()->isVisible());
    type(page, typical());
    QVERIFY(page.addButton()->isEnabled());
    QTest::mouseClick(page.addButton(), Qt::LeftButton);

    QCOMPARE(message(&page), QString("QSO added successfully!"));
    QCOMPARE(SnackBar::current(&page)->options().durationMs, 2000);
    const QList<QsoRecord> log = env.storage.loadQsos();
    QCOMPARE(log.size(), 1);
    // Own callsign and grid: the stored defaults upper-cased, blanks kept.
    QCOMPARE(log.first().myCallsign(), QString("  QX9ABC "));
    QCOMPARE(log.first().myGrid(), QString("JN45AB"));
    QCOMPARE(log.first().timestamp(), fixedNow());
    // The save hook runs on a later turn, so the count is awaited.
    QTRY_COMPARE(*env.hookRuns, 1);
    // The texts stay; the statistics follow the new contact.
    QCOMPARE(page.field(HomePage2::Callsign)->text(), QString("QX7ZRV"));
    QTRY_VERIFY(page.statisticsCard()->isVisible());
    // The new contact is dated 20250301, inside the selected year, so the total becomes 1.
    QCOMPARE(page.statistics()._totalQsosThisYear, 1);

    // Saved: editing does not enable it again...
    QTest::keyClicks(page.field(HomePage2::Mode), "X");
    QVERIFY(!page.addButton()->isEnabled());
    // ...the clear button of callsign and grid does, once both are filled again.
    QTest::mouseClick(page.clearCallsignAndGridButton(), Qt::LeftButton);
    QVERIFY(page.field(HomePage2::Callsign)->text().isEmpty());
    QVERIFY(page.field(HomePage2::Grid)->text().isEmpty());
    // Only callsign and grid are cleared; the date keeps its text, like the other fields.
    QCOMPARE(page.field(HomePage2::Date)->text(), QString("20250301"));
    QVERIFY(!page.addButton()->isEnabled());
    QTest::keyClicks(page.field(HomePage2::Callsign), "AB1CD");
    // The callsign alone is not enough; Add waits for the grid as well.
    QVERIFY(!page.addButton()->isEnabled());
    QTest::keyClicks(page.field(HomePage2::Grid), "IO91");
    QVERIFY(page.addButton()->isEnabled());

    // The full clear empties every field and disables Add without touching the log or the hook
    // count.
    QTest::mouseClick(page.clearButton(), Qt::LeftButton);
    for (int i = 0; i < HomePage2::kFieldCount; ++i)
        QVERIFY(page.field(i)->text().isEmpty());
    QVERIFY(!page.addButton()->isEnabled());
    QCOMPARE(env.storage.loadQsos().size(), 1);
    QCOMPARE(*env.hookRuns, 1);
}

// _addToQsoList is called directly because Add is disabled on this incomplete form. The blank
// typed into Mode counts as filled, so only the eight untouched fields show Required.
void tst_NewQsoPage::requiredUnderEmptyFieldsAndNothingSaved() {
    Env env;
    HomePage2& page = env.open();
    QTest::keyClicks(page.field(HomePage2::Callsign), "AB1CD");
    QTest::keyClicks(page.field(HomePage2::Mode), " ");
    page._addToQsoList();
    for (int i = 0; i < HomePage2::kFieldCount; ++i) {
        const bool empty = i != HomePage2::Callsign && i != HomePage2::Mode;
        QCOMPARE(page.requiredLabel(i)->isVisible(), empty);
        // Every label carries the text even while hidden; only the shown ones also set the field's
        // accessible description.
        QCOMPARE(page.requiredLabel(i)->text(), QString("Required"));
        QCOMPARE(page.field(i)->accessibleDescription(), empty ? QString("Required") : QString());
    }
    // A refused save creates no log file and shows no snack bar.
    QVERIFY(!QFile::exists(env.logPath()));
    QVERIFY(message(&page).isEmpty());
}

// An int stored under the callsign key cannot be read as a string, and the save then stops
// silently: no file, no message, and Add still enabled.
void tst_NewQsoPage::unreadableDefaultStopsWithoutAMessage() {
    Env env;
    env.store.prefs()->setInt(PrefKeys::defaultCallsign, 5);
    HomePage2& page = env.open();
    type(page, typical());
    QTest::mouseClick(page.addButton(), Qt::LeftButton);
    QVERIFY(!QFile::exists(env.logPath()));
    QVERIFY(message(&page).isEmpty());
    QVERIFY(page.addButton()->isEnabled());
}

void tst_NewQsoPage::failingWriteKeepsTheForm() {
    Env env;
    // The write fails with this text, yet the page shows only its generic error.
    env.storage.failWritesWith = "No space left on device";
    HomePage2& page = env.open();
    type(page, typical());
    QTest::mouseClick(page.addButton(), Qt::LeftButton);
    QCOMPARE(message(&page), QString("Error saving QSO"));
    QCOMPARE(page.texts(), typical());
    QVERIFY(page.addButton()->isEnabled());
    QVERIFY(!QFile::exists(env.logPath()));
    // One turn lets any queued hook run, so a count of zero means no hook was queued.
    QTest::qWait(0);
    QCOMPARE(*env.hookRuns, 0);
}

void tst_NewQsoPage::presetButton_data() {
    QTest::addColumn<QString>("satellite");
    QTest::addColumn<QString>("expectedMessage");
    QTest::addColumn<QStringList>(
        "fiveFields"); // mode, TX band and frequency, RX band and frequency
    const QStringList untouched = {"SSB", "10M", "29.400", "15M", "21.200"};
    // The lower-case iss still finds its preset, and the message quotes the name as it was typed.
    QTest::newRow("iss") << "iss"
                         << "Defaults loaded for iss"
                         << QStringList{"FM", "2M", "145.990", "70CM", "437.800"};
    QTest::newRow("no preset") << "Tiangong (CSS)"
                               << "No defaults found for Tiangong (CSS)" << untouched;
    // With the snack label's plain-text format checked below, the markup appears as its literal
    // characters and not as bold text.
    QTest::newRow("markup stays text") << "<b>X</b>"
                                       << "No defaults found for <b>X</b>" << untouched;
    // Empty and blank-only names both bring the prompt and leave the five fields as they were.
    QTest::newRow("empty") << ""
                           << "Please enter a satellite name first" << untouched;
    QTest::newRow("blanks") << "   "
                            << "Please enter a satellite name first" << untouched;
}

void tst_NewQsoPage::presetButton() {
    QFETCH(QString, satellite);
    QFETCH(QString, expectedMessage);
    QFETCH(QStringList, fiveFields);
    Env env;
    HomePage2& page = env.open();
    const int five[] = {HomePage2::Mode, HomePage2::TxBand, HomePage2::TxFreq, HomePage2::RxBand,
                        HomePage2::RxFreq};
    const QStringList before = {"SSB", "10M", "29.400", "15M", "21.200"};
    for (int i = 0; i < 5; ++i)
        QTest::keyClicks(page.field(five[i]), before[i]);
    QTest::keyClicks(page.field(HomePage2::Satellite), satellite);
    QCOMPARE(page.fillDefaultsButton()->toolTip(), QString("Fill satellite defaults"));
    // All five fields hold SSB, 10M, 29.400, 15M and 21.200 before the click, so only a found
    // preset can change them.
    QTest::mouseClick(page.fillDefaultsButton(), Qt::LeftButton);
    QCOMPARE(message(&page), expectedMessage);
    QCOMPARE(SnackBar::current(&page)->findChild<QLabel*>()->textFormat(), Qt::PlainText);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(page.field(five[i])->text(), fiveFields[i]);
}

void tst_NewQsoPage::autocompleteOffersContainingNamesInCatalogueOrder() {
    Env env;
    HomePage2& page = env.open();
    QLineEdit* satellite = page.field(HomePage2::Satellite);
    // The lower-case ao- matches the upper-case names, so matching ignores case.
    QTest::keyClicks(satellite, "ao-");
    QCompleter* completer = page.satelliteCompleter();
    QAbstractItemView* popup = completer->popup();
    // The popup opens on a later turn, so the test waits for it.
    QTRY_VERIFY(popup->isVisible());
    QStringList offered;
    for (int r = 0; r < popup->model()->rowCount(); ++r)
        offered << popup->model()->index(r, 0).data().toString();
    // The names come in catalogue order; a plain string sort would put AO-123 first.
    QCOMPARE(offered, (QStringList{"AO-7", "AO-27", "AO-73", "AO-91", "AO-123"}));
    QVERIFY(popup->width() <= 300);
    QVERIFY(popup->height() <= 200);
    QCOMPARE(popup->font().pixelSize(), 12);

    // A click on a name puts it into the field.
    const QModelIndex third = popup->model()->index(3, 0);
    // Row 3 counts from zero, so it is AO-91. Scrolling first brings the row inside the popup's
    // height of at most 200 pixels, so its visual rect can be clicked.
    popup->scrollTo(third);
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(third).center());
    QCOMPARE(satellite->text(), QString("AO-91"));
    QVERIFY(!popup->isVisible());

    // Nothing for an empty field, nor for a text no name contains.
    satellite->selectAll();
    // An emptied field, and then a text that no name matches, both leave the popup hidden.
    QTest::keyClick(satellite, Qt::Key_Backspace);
    QVERIFY(!popup->isVisible());
    QTest::keyClicks(satellite, "zzq");
    QVERIFY(!popup->isVisible());
    // A name outside the catalogue is kept as typed.
    QCOMPARE(satellite->text(), QString("zzq"));
}

void tst_NewQsoPage::utcButtonFillsDateAndTime() {
    Env env;
    HomePage2& page = env.open();
    // 23:59:58 UTC is already the next day in the test's local zone, which is UTC+1 in March, as
    // the 13:00:00 image name in statisticsImage shows. The expected 20250301 therefore proves the
    // button writes UTC, over the date typed before.
    Clock::setFixed(QDateTime(QDate(2025, 3, 1), QTime(23, 59, 58), Qt::UTC));
    QTest::keyClicks(page.field(HomePage2::Date), "19990101");
    // The button has no tooltip; its accessible name carries the description.
    QVERIFY(page.fillDateTimeButton()->toolTip().isEmpty());
    QCOMPARE(page.fillDateTimeButton()->accessibleName(),
             QString("Fill current UTC date and time"));
    QTest::mouseClick(page.fillDateTimeButton(), Qt::LeftButton);
    QCOMPARE(page.field(HomePage2::Date)->text(), QString("20250301"));
    QCOMPARE(page.field(HomePage2::Time)->text(), QString("23:59:58"));
}

void tst_NewQsoPage::rebuildKeepsTypedTextAndRecolours() {
    Env env;
    HomePage2& page = env.open();
    QTest::keyClicks(page.field(HomePage2::Callsign), "AB1CD");
    QLineEdit* before = page.field(HomePage2::Callsign);
    const QColor lightText =
        page.statisticsCard()->titleLabel()->palette().color(QPalette::WindowText);
    // The forced rebuild keeps the same line-edit objects, so the typed text survives, while the
    // card title's colour follows the new dark setting.
    isDarkMode = true;
    RebuildNotifier::instance()->forceRebuildWindow();
    QCOMPARE(page.field(HomePage2::Callsign), before);
    QCOMPARE(before->text(), QString("AB1CD"));
    QVERIFY(page.statisticsCard()->titleLabel()->palette().color(QPalette::WindowText) !=
            lightText);
}

void tst_NewQsoPage::tabRunsAlongTheRows() {
    Env env;
    HomePage2& page = env.open();
    // Focus runs left to right along each row, taking in the clear and fill buttons, and ends at
    // the clear button.
    const QList<QWidget*> expected = {page.field(HomePage2::Callsign),
                                      page.field(HomePage2::Grid),
                                      page.clearCallsignAndGridButton(),
                                      page.field(HomePage2::Date),
                                      page.field(HomePage2::Time),
                                      page.fillDateTimeButton(),
                                      page.field(HomePage2::Satellite),
                                      page.fillDefaultsButton(),
                                      page.field(HomePage2::Mode),
                                      page.field(HomePage2::TxBand),
                                      page.field(HomePage2::TxFreq),
                                      page.field(HomePage2::RxBand),
                                      page.field(HomePage2::RxFreq),
                                      page.viewListButton(),
                                      page.clearButton()};
    // "Add QSO" is disabled on an empty form, so Tab passes over it.
    page.field(HomePage2::Callsign)->setFocus();
    QTRY_VERIFY(page.field(HomePage2::Callsign)->hasFocus());
    // Starts at index 1 because the first entry already has focus, which the wait above ensures
    // once the window is active.
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected[i]);
    }
}

void tst_NewQsoPage::editPageUpdatesAndClosesItself() {
    Env env;
    // The log holds NEW1, the edited record and OLD1 in that order, and the page edits index 1 as
    // it was listed.
    const QsoRecord older = recordOn("OLD1", "20240101");
    const QsoRecord edited = recordOn("ab1cd", "20240201");
    writeLog(env.logPath(), {recordOn("NEW1", "20240301"), edited, older});
    const QList<QsoRecord> listed = env.storage.loadQsos();
    QWidget root;
    Navigator nav(&env.host, &root);
    env.host.show();
    QPointer<HomePage2> page = new HomePage2(listed.at(1), 1);
    nav.push(page);

    QCOMPARE(page->addButton()->text(), QString("Update QSO"));
    // The stored lower-case callsign is shown unchanged; the save below upper-cases it.
    QCOMPARE(page->field(HomePage2::Callsign)->text(), QString("ab1cd"));
    QCOMPARE(page->field(HomePage2::Time)->text(), QString("12:00:00"));
    // An edit page starts with Update disabled until a field is edited.
    QVERIFY(!page->addButton()->isEnabled());
    // The bar shows only its way back.
    auto* bar = page->findChild<PageTopBar*>();
    QVERIFY(bar && bar->backButton()->isVisibleTo(page));
    QVERIFY(bar->title().isEmpty());
    // Its own statistics, on the next turn.
    QTRY_VERIFY(page->statisticsCard()->isVisible());

    // Typing X and deleting it leaves the text as it was, yet Update becomes enabled.
    QTest::keyClicks(page->field(HomePage2::Mode), "X");
    QTest::keyClick(page->field(HomePage2::Mode), Qt::Key_Backspace);
    QVERIFY(page->addButton()->isEnabled());
    page->field(HomePage2::Satellite)->clear();
    QTest::keyClicks(page->field(HomePage2::Satellite), "SO-50");
    QTest::mouseClick(page->addButton(), Qt::LeftButton);

    QCOMPARE(message(page), QString("QSO updated successfully!"));
    QVERIFY(!page->addButton()->isEnabled());
    const QList<QsoRecord> log = env.storage.loadQsos();
    QCOMPARE(log.size(), 3);
    QCOMPARE(log.at(1).callsign(), QString("AB1CD"));
    QCOMPARE(log.at(1).satellite(), QString("SO-50"));
    // The update writes the current default own callsign in place of the record's QX7ZRV, while
    // keeping the record's original timestamp.
    QCOMPARE(log.at(1).myCallsign(), QString("  QX9ABC "));
    QCOMPARE(log.at(1).timestamp(), listed.at(1).timestamp());
    // The neighbours keep their places and contents.
    QCOMPARE(log.at(0).callsign(), QString("NEW1"));
    QCOMPARE(log.at(2).callsign(), QString("OLD1"));
    // After 700 ms the page is still on top. It closes itself within the next two seconds and
    // leaves the root as the route.
    QTest::qWait(700);
    QCOMPARE(nav.currentRoute(), page.data());
    QTRY_VERIFY_WITH_TIMEOUT(!page, 2000);
    QCOMPARE(nav.currentRoute(), &root);
}

void tst_NewQsoPage::editRefusesWhenTheRecordIsNoLongerThere_data() {
    QTest::addColumn<bool>("savedAhead");
    QTest::addColumn<int>("editIndex");
    // Both rows point the page at a slot that no longer holds the listed OLD1: index 2 lies past a
    // two-record log, and a contact saved after listing changes what the log holds.
    QTest::newRow("index past the end") << false << 2;
    QTest::newRow("a contact saved ahead of it") << true << 1;
}

void tst_NewQsoPage::editRefusesWhenTheRecordIsNoLongerThere() {
    QFETCH(bool, savedAhead);
    QFETCH(int, editIndex);
    Env env;
    writeLog(env.logPath(), {recordOn("NEW1", "20240301"), recordOn("OLD1", "20240101")});
    const QList<QsoRecord> listed = env.storage.loadQsos();
    if (savedAhead)
        QVERIFY(env.storage.saveQso(recordOn("AHEAD", "20240401")).ok);
    // The file's bytes are kept to prove that the refused update leaves it unchanged.
    const QByteArray before = readBytes(env.logPath());
    QWidget root;
    Navigator nav(&env.host, &root);
    env.host.show();
    QPointer<HomePage2> page = new HomePage2(listed.at(1), editIndex);
    nav.push(page);
    QTest::keyClicks(page->field(HomePage2::Callsign), "X");
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    QCOMPARE(message(page), QString("Error updating QSO"));
    QCOMPARE(readBytes(env.logPath()), before);
    QVERIFY(page->addButton()->isEnabled());
    // keyClicks appended X to the prefilled OLD1, and the text stays after the failure.
    QCOMPARE(page->field(HomePage2::Callsign)->text(), QString("OLD1X"));
    // After 1200 ms the page is still the route, so a failed update does not close it.
    QTest::qWait(1200);
    QCOMPARE(nav.currentRoute(), page.data());
}

void tst_NewQsoPage::saveIntoAnUnreadableLogNamesTheSetAsideFile() {
    Env env;
    // An unreadable log does not block the save. The file is moved aside under a
    // qso_log_unreadable_ name with its bytes untouched, a new log holding just this contact is
    // started, and a dialog naming the moved file is pushed as the route.
    QVERIFY(writeBytes(env.logPath(), "{ not a log"));
    HomePage2& page = env.open();
    type(page, typical());
    QTest::mouseClick(page.addButton(), Qt::LeftButton);
    QCOMPARE(message(&page), QString("QSO added successfully!"));
    auto* dialog = qobject_cast<QsoLogMovedDialog*>(env.nav->currentRoute());
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QString("QSO log moved"));
    const QStringList aside =
        QDir(env.documents.path()).entryList({"qso_log_unreadable_*.json"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    const QString path = env.documents.path() + "/" + aside.first();
    // The dialog gives the full path of the moved file between its two sentences.
    QCOMPARE(dialog->text(), "The QSO log could not be read. It was kept unchanged as:\n" + path +
                                 "\nA new log was started.");
    QCOMPARE(readBytes(path), QByteArray("{ not a log"));
    QCOMPARE(dialog->okButton()->text(), QString("OK"));
    // The guard becomes null once the dialog is destroyed after OK, which is what the wait checks.
    QPointer<QsoLogMovedDialog> guard(dialog);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QTRY_VERIFY(!guard);
    QCOMPARE(env.nav->currentRoute(), &page);
    QCOMPARE(env.storage.loadQsos().size(), 1);
}

void tst_NewQsoPage::viewListPushesTheListAndReloadsOnReturn() {
    Env env;
    HomePage2& page = env.open();
    // With an empty log, the selected year is already 2025 from the fixed clock while the card
    // stays hidden.
    QTRY_COMPARE(page.statistics()._selectedYear, 2025);
    QVERIFY(!page.statisticsCard()->isVisible());
    QTest::mouseClick(page.viewListButton(), Qt::LeftButton);
    QWidget* route = env.nav->currentRoute();
    QVERIFY(route != &page);
    QVERIFY(qobject_cast<MyQsoListPage*>(route));
    // The log changes while the list is open.
    QVERIFY(env.storage.saveQso(recordOn("AB1CD", "20250110")).ok);
    // The spy starts after this save, so it counts only the reload caused by going back.
    QSignalSpy loaded(&page, &HomePage2::statisticsLoaded);
    QTest::mouseClick(route->findChild<PageTopBar*>()->backButton(), Qt::LeftButton);
    QTRY_COMPARE(loaded.size(), 1);
    QCOMPARE(env.nav->currentRoute(), &page);
    QVERIFY(page.statisticsCard()->isVisible());
    QCOMPARE(page.statistics()._totalQsosThisYear, 1);
}

void tst_NewQsoPage::statisticsCardStepsThroughTheYears() {
    Env env;
    // The clock sits in 2022, which has no contacts; the log holds one 2023 contact and two 2021
    // contacts, both with XY9Z.
    Clock::setFixed(QDateTime(QDate(2022, 6, 1), QTime(10, 0), Qt::LocalTime));
    writeLog(env.logPath(),
             {recordOn("AB1CD", "20230510", "JN46"), recordOn("XY9Z", "20210301", "IO91"),
              recordOn("XY9Z", "20210302", "JN45xy")});
    // Built by hand instead of through open() so the page can be inspected before any turn of the
    // event loop; env.tab hands it to the fixture's destructor.
    auto* page = new HomePage2;
    env.tab = page;
    // The log is read on the turn after the page is made, not while it is made.
    QCOMPARE(page->statistics()._statisticsLoaded, false);
    env.nav = std::make_unique<Navigator>(&env.host, page);
    env.host.show();
    QTRY_VERIFY(page->statisticsCard()->isVisible());
    QsoStatisticsCard* card = page->statisticsCard();
    // The card opens on 2021, the earliest year in the log, where Previous is disabled; the two
    // 2021 contacts with one callsign show as 1 and 2.
    QCOMPARE(card->titleLabel()->text(), QString("QSO Statistics 2021"));
    QCOMPARE(card->valueText(0), QString("1"));
    QCOMPARE(card->valueText(1), QString("2"));
    QCOMPARE(card->valueText(2), QString("IO91 - 992 km"));
    QCOMPARE(card->previousYearButton()->toolTip(), QString("Previous year"));
    QVERIFY(!card->previousYearButton()->isEnabled());
    QVERIFY(card->nextYearButton()->isEnabled());
    QCOMPARE(card->exportButton()->toolTip(), QString("Export as image"));
    // The hidden export card shows the same figures.
    QCOMPARE(page->exportCard()->titleLabel()->text(), QString("QSO Statistics 2021"));
    QCOMPARE(page->exportCard()->valueText(2), QString("IO91 - 992 km"));
    QVERIFY(!page->exportCard()->isVisible());

    // Next passes over 2022, which has no contacts, and lands on 2023, the latest year, where Next
    // is disabled.
    QTest::mouseClick(card->nextYearButton(), Qt::LeftButton);
    QCOMPARE(card->titleLabel()->text(), QString("QSO Statistics 2023"));
    QCOMPARE(card->valueText(2), QString("JN46 - 111 km"));
    QVERIFY(card->previousYearButton()->isEnabled());
    QVERIFY(!card->nextYearButton()->isEnabled());
    QTest::mouseClick(card->previousYearButton(), Qt::LeftButton);
    QCOMPARE(card->titleLabel()->text(), QString("QSO Statistics 2021"));

    // A log that cannot be read hides the card at the next load.
    QVERIFY(writeBytes(env.logPath(), "[{\"callsign\": 5}]"));
    page->_loadStatistics();
    QVERIFY(!card->isVisible());
}

void tst_NewQsoPage::statisticsImage_data() {
    QTest::addColumn<int>("outcome"); // ShareService::Outcome, or -1 for a failing share
    QTest::addColumn<QString>("expectedMessage");
    QTest::addColumn<bool>("fileStays");
    // Each row answers the held request with one outcome. The -1 row answers Succeeded with an
    // error text, and that text yields the failure message. Only a dismissed share removes the
    // image file.
    QTest::newRow("success") << int(ShareService::Outcome::Succeeded)
                             << "Statistics shared successfully!" << true;
    QTest::newRow("dismissed") << int(ShareService::Outcome::Dismissed) << "Share cancelled"
                               << false;
    QTest::newRow("unavailable") << int(ShareService::Outcome::Unavailable)
                                 << "Statistics image saved to device" << true;
    QTest::newRow("failure") << -1 << "Export failed: no share target" << true;
}

void tst_NewQsoPage::statisticsImage() {
    QFETCH(int, outcome);
    QFETCH(QString, expectedMessage);
    QFETCH(bool, fileStays);
    Env env;
    Clock::setFixed(QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC));
    writeLog(env.logPath(), {recordOn("AB1CD", "20250110"), recordOn("XY9Z", "20250220", "IO91")});
    FakeShareService share;
    // With hold set, the request stays waiting until share.answer is called below, so the busy
    // state can be checked in between.
    share.hold = true;
    HomePage2& page = env.open();
    QTRY_VERIFY(page.statisticsCard()->isVisible());
    QToolButton* button = page.statisticsCard()->exportButton();
    QVERIFY(button->isEnabled());
    QSignalSpy finished(&page, &HomePage2::exportFinished);
    // The page's box in window coordinates, taken before the click.
    const QRect atStart(page.mapTo(page.window(), QPoint()), page.size());
    QTest::mouseClick(button, Qt::LeftButton);
    // The button stays disabled through the whole export, including after the share request
    // arrives.
    QVERIFY(page.isExporting());
    QVERIFY(!button->isEnabled());
    // The anchor is the page's box when the export started, not when the share opens.
    env.host.resize(700, 900);
    QTRY_COMPARE(share.waiting(), 1);
    QVERIFY(!button->isEnabled());

    const ShareService::Request& request = share.calls.first().request;
    QCOMPARE(request.files.size(), 1);
    const QString path = request.files.first();
    // 12:00 UTC on 1 March is 13:00 local at UTC+1, hence 130000 in the name.
    QCOMPARE(QFileInfo(path).fileName(), QString("QSO_Statistics_20250301_130000.png"));
    QCOMPARE(request.text, QString("My QSO Statistics"));
    QVERIFY(request.subject.isEmpty());
    // Equal to the box taken before the resize, even though the page's size has changed since.
    QCOMPARE(request.anchor, atStart);
    QVERIFY(page.size() != atStart.size());
    QImage image;
    QVERIFY(image.loadFromData(share.calls.first().contents.first(), "PNG"));
    // The height is three times the export card's height, so the card is rendered at three pixels
    // per unit.
    QCOMPARE(image.width(), 1800);
    QCOMPARE(image.height(), page.exportCard()->height() * 3);
    // Transparent corners, the card's own ground inside.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(900, 120)), 255);
    // Every band drawn: the foot of the card is there too, level with its "Generated by" line.
    QCOMPARE(qAlpha(image.pixel(900, image.height() - 3 * 30)), 255);

    // A non-empty error text turns even a Succeeded outcome into the failure message.
    if (outcome < 0)
        share.answer(ShareService::Outcome::Succeeded, "no share target");
    else
        share.answer(ShareService::Outcome(outcome), QString());
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(message(&page), expectedMessage);
    QVERIFY(!page.isExporting());
    QVERIFY(button->isEnabled());
    QCOMPARE(QFile::exists(path), fileStays);
}

void tst_NewQsoPage::sweepDeletesOldStatisticsImagesOnly() {
    Env env;
    const QString folder = AppPaths::tempFolder();
    QVERIFY(!folder.isEmpty());
    const QDateTime now = Clock::now();
    // Files at the edge of one hour: 60 minutes old is deleted and 59 stays; a different prefix
    // stays, and so does an upper-case extension, so the name match is case-sensitive.
    const struct {
        const char* name;
        int minutesOld;
        bool stays;
    } files[] = {{"QSO_Statistics_20250601_085000.png", 60, false},
                 {"QSO_Statistics_20250601_090100.png", 59, true},
                 {"qso_log_20250601_080000.png", 120, true},
                 {"QSO_Statistics_20250601_080000.PNG", 120, true}};
    for (const auto& f : files) {
        QFile file(folder + "/" + f.name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        // Written out first: a flush at closing would set the time to the real present.
        QVERIFY(file.flush());
        QVERIFY(
            file.setFileTime(now.addSecs(-60 * f.minutesOld), QFileDevice::FileModificationTime));
    }
    // The sweep is not finished when open() returns, so the test waits for the first file to
    // disappear.
    env.open();
    QTRY_VERIFY(!QFile::exists(folder + "/" + files[0].name));
    for (const auto& f : files)
        QCOMPARE(QFile::exists(folder + "/" + f.name), f.stays);
}

SKELVOR_TEST_MAIN(tst_NewQsoPage)
#include "tst_new_qso_page.moc"
