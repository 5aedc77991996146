/*
 * Drives MyQsoListPage in a real window through a Navigator, covering filtering, empty and
 * unreadable logs, editing and deleting by card, JSON import, and the CSV, JSON, email and image
 * shares. Every test builds an Env, which fixes the clock, removes log files, clears the temporary
 * folder and installs an ExportRunner scheduler. Tests write the storage manager's log file
 * directly with writeLog and then call open, which waits for the page's load to finish.
 * FakeShareService and FakeFilePicker script each outcome, and with hold set a share stays pending
 * until answer is called, so a test can inspect the files while the share is open.
 */
#include "qso/qso_list_page.h"

#include "app/export/export_runner.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/snack_bar.h"
#include "qso/new_qso_page.h"
#include "qso/qso_card_painter.h"
#include "qso/qso_exports.h"
#include "qso/qso_list_delegate.h"
#include "qso/qso_list_delete_dialog.h"
#include "qso/qso_log_moved_dialog.h"
#include "qso/qso_sheet_painter.h"
#include "qso/qso_storage_manager.h"

#include "qso_fixtures.h"
#include "support/fake_file_picker.h"
#include "support/fake_share_service.h"
#include "support/local_zone.h"
#include "support/test_main.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using Outcome = ShareService::Outcome;

namespace {

// 12:00 UTC; with the Berlin zone set by Env this is 13:00 local time in March, which is why
// export names and texts read 20250301_130000 and 2025-03-01 13:00:00.
const QDateTime kNow = QDateTime::fromString("2025-03-01T12:00:00Z", Qt::ISODate);

// All records made here share the date, time and both grids. Two records with the same callsign
// and satellite differ only by mode or by the last timestamp argument.
QsoRecord contact(const QString& callsign, const QString& satellite, const QString& mode = "FM",
                  int minute = 0) {
    return QsoRecord(callsign, satellite, "20240315", "14:30:00", mode, "JN45", "2M", "145.990",
                     "70CM", "437.800", "QX7ZRV", "JN46",
                     QsoTimestamp(2024, 3, 15, 14, 31, minute));
}

// The singleton storage manager's log file, which the page reads; tests write it directly to set
// up each case.
QString logPath() {
    return QsoStorageManager::_instance()->_getQsoFile();
}

// Creates the log's folder first, because a fresh test run may not have it, and then writes the
// records in the storage manager's own encoding.
void writeLog(const QList<QsoRecord>& records) {
    QDir().mkpath(QFileInfo(logPath()).path());
    QVERIFY(QsoFixtures::writeBytes(logPath(), QsoStorageManager::encode(records)));
}

// The image size from the PNG header (readers refuse images over a million rows).
QSize pngSize(const QString& path) {
    // Reads only the first 24 bytes. It returns an empty QSize if the file cannot be opened, is
    // shorter than that, or lacks the IHDR chunk type at offset 12.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(24);
    if (head.size() < 24 || head.mid(12, 4) != "IHDR")
        return {};
    // Reads a 32-bit big-endian number at the given offset; each byte goes through quint8 so a
    // char with its high bit set is not sign-extended. The PNG header holds the width at offset 16
    // and the height at 20.
    const auto big = [&head](int at) {
        return int(quint32(quint8(head[at])) << 24 | quint32(quint8(head[at + 1])) << 16 |
                   quint32(quint8(head[at + 2])) << 8 | quint32(quint8(head[at + 3])));
    };
    return QSize(big(16), big(20));
}

// The page's filtered records in order, each as "callsign/satellite", which is the form the
// expected lists compare against.
QStringList shown(const MyQsoListPage& page) {
    QStringList out;
    for (const QsoRecord& r : page.filteredQsos())
        out << r.callsign() + "/" + r.satellite();
    return out;
}

// A window with a navigator, the scripted share and file picker, and the runs' waits: the
// settle delay runs at once, the 15 s deletions are kept for the test.
struct Env {
    // The storage manager is a singleton shared by all tests, so log files left by an earlier test
    // are removed before any page reads them.
    Env() {
        Clock::setFixed(kNow);
        QDir documents(QFileInfo(logPath()).path());
        for (const QString& name : documents.entryList({"qso_log*.json"}, QDir::Files))
            documents.remove(name);
        QDir(AppPaths::tempFolder()).removeRecursively();
        // Only the image settle delay runs, and it runs through a zero timer, so it still waits
        // for the current event to end. Every other delay, such as the 15 s deletion of shared
        // files, is appended to later, where a test can run it by hand.
        ExportRunner::setScheduler([this](int ms, std::function<void()> then) {
            if (ms == QsoExports::kImageSettleDelayMs)
                QTimer::singleShot(0, std::move(then));
            else
                later << std::move(then);
        });
        host.resize(1000, 760);
        nav = std::make_unique<Navigator>(&host, root);
        host.show();
    }
    // Restores the default scheduler, edit page factory and clock, so a test that swapped any of
    // them does not leak it into the next.
    ~Env() {
        ExportRunner::setScheduler({});
        MyQsoListPage::setEditPageFactory({});
        Clock::reset();
    }

    // Pushes a new page and waits up to 5 s for its load to finish. On a timeout it returns null,
    // which the caller's QVERIFY(page) turns into a failure.
    MyQsoListPage* open() {
        auto* page = new MyQsoListPage;
        nav->push(page);
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }, 5000))
            return nullptr;
        return page;
    }
    // The text of the snack bar now shown for the page, or an empty string if there is none; an
    // empty result is how tests prove that nothing was said.
    QString message(QWidget* page) const {
        SnackBar* bar = SnackBar::current(page);
        return bar ? bar->text() : QString();
    }
    // Builds the button's rectangle from the row's visual rect using the same delegate and painter
    // geometry the view draws with, so a click at its center lands on the button.
    QRect cardButton(MyQsoListPage* page, int row, QsoCardPainter::Button which) const {
        const QRect rowRect =
            page->listView()->visualRect(page->listView()->model()->index(row, 0));
        const QRectF card = QsoListDelegate::cardRect(rowRect);
        return (which == QsoCardPainter::Button::Edit ? QsoCardPainter::editButtonRect(card)
                                                      : QsoCardPainter::deleteButtonRect(card))
            .toAlignedRect();
    }
    // Clicks the card's delete button and returns the dialog only once it is visible and active,
    // so key and focus checks act on it. It returns null if either wait times out.
    QsoDeleteDialog* askDelete(MyQsoListPage* page, int row) {
        QTest::mouseClick(page->listView()->viewport(), Qt::LeftButton, {},
                          cardButton(page, row, QsoCardPainter::Button::Delete).center());
        QsoDeleteDialog* dialog = page->shownDialog();
        if (dialog) {
            if (!QTest::qWaitFor([dialog] { return dialog->isVisible(); }, 2000))
                return nullptr;
            // As the window system does: the dialog becomes the active window.
            dialog->activateWindow();
            if (!QTest::qWaitForWindowActive(dialog))
                return nullptr;
        }
        return dialog;
    }
    QString tempFile(const QString& name) const { return AppPaths::tempFolder() + "/" + name; }

    // As the first member, the zone is set before every other member is built and stays in force
    // until after they are all destroyed.
    LocalZone zone{"Europe/Berlin"};
    FakeShareService share;
    FakeFilePicker picker;
    QStackedWidget host;
    QWidget* root = new QWidget;
    std::unique_ptr<Navigator> nav;
    // The delayed jobs the scheduler holds back, in the order they were asked for.
    QList<std::function<void()>> later;
};

} // namespace

class tst_QsoListPage : public QObject {
    Q_OBJECT

private slots:
    void filters_data();
    void filters();
    void deletingWithAFilterShowsEveryRecordAgain();
    void noRecordsAtAll();
    void unreadableLogSaysSo();
    void twinsAreEditedAndDeletedByTheirOwnCard();
    void theEditFormUpdatesTheCardsOwnRecord();
    void aLogChangedBehindTheListDeletesNothing();
    void deleteAnsweredOtherwiseDeletesNothing_data();
    void deleteAnsweredOtherwiseDeletesNothing();
    void cardsAreReadAndTipped();
    void importMergesAndReportsOnce();
    void importIntoAnUnreadableLogSetsItAside();
    void textExportsWriteTheirFiles();
    void emailShareDismissedDeletesBothFiles();
    void textShareUnavailableKeepsTheFileSilently();
    void imageExport();
    void imageOfALongListIsWrittenWhole();
};

// Both filters must match. The callsign filter ignores blanks around the text and capitals, and
// "iss" does not match SO-50.
void tst_QsoListPage::filters_data() {
    QTest::addColumn<QString>("callsign");
    QTest::addColumn<QString>("satellite");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("both") << "ab"
                          << "iss" << QStringList{"AB1CD/ISS"};
    QTest::newRow("blanks and capitals") << "  AB "
                                         << "" << QStringList{"AB1CD/ISS", "AB1CD/SO-50"};
    QTest::newRow("satellite only") << ""
                                    << "ISS" << QStringList{"AB1CD/ISS", "XY9Z/ISS"};
    QTest::newRow("none") << ""
                          << "" << QStringList{"AB1CD/ISS", "AB1CD/SO-50", "XY9Z/ISS"};
    QTest::newRow("no match") << "zz"
                              << "" << QStringList{};
}

// The title counts only the shown records. With no match, the body switches to the empty label's
// container and its text names the filters. Clearing both fields brings back all three records.
void tst_QsoListPage::filters() {
    QFETCH(QString, callsign);
    QFETCH(QString, satellite);
    QFETCH(QStringList, expected);
    Env env;
    writeLog({contact("AB1CD", "ISS"), contact("AB1CD", "SO-50"), contact("XY9Z", "ISS")});
    MyQsoListPage* page = env.open();
    QVERIFY(page);
    QTest::keyClicks(page->callsignFilter(), callsign);
    QTest::keyClicks(page->satelliteFilter(), satellite);
    QCOMPARE(shown(*page), expected);
    QCOMPARE(page->title(), QString("QSO List (%1)").arg(expected.size()));
    QCOMPARE(page->findChild<PageTopBar*>()->title(), page->title());
    if (expected.isEmpty()) {
        QCOMPARE(page->currentBodyView(), page->emptyLabel()->parentWidget());
        QCOMPARE(page->emptyLabel()->text(), QString("No QSOs match your filters"));
    } else {
        QCOMPARE(page->currentBodyView(), page->listView());
        QCOMPARE(page->listView()->model()->rowCount(), expected.size());
    }
    QTest::mouseClick(page->clearFiltersButton(), Qt::LeftButton);
    QCOMPARE(page->clearFiltersButton()->toolTip(), QString("Clear filters"));
    QVERIFY(page->callsignFilter()->text().isEmpty() && page->satelliteFilter()->text().isEmpty());
    QCOMPARE(shown(*page).size(), 3);
}

// With "iss" typed in the satellite filter, row 1 is XY9Z/ISS, while the second record in the log
// is AB1CD/SO-50; the delete must remove the card's own record. After the reload the list shows
// every remaining record although the filter text stays; typing again applies the filter anew.
void tst_QsoListPage::deletingWithAFilterShowsEveryRecordAgain() {
    Env env;
    writeLog({contact("AB1CD", "ISS"), contact("AB1CD", "SO-50"), contact("XY9Z", "ISS")});
    MyQsoListPage* page = env.open();
    QVERIFY(page);
    QTest::keyClicks(page->satelliteFilter(), "iss");
    QCOMPARE(shown(*page), QStringList({"AB1CD/ISS", "XY9Z/ISS"}));
    QPointer<QsoDeleteDialog> dialog = env.askDelete(page, 1);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QString("Delete QSO"));
    QCOMPARE(dialog->findChild<QLabel*>("question")->text(),
             QString("Are you sure you want to delete this QSO?"));
    // The dialog is pushed onto the navigator as a route, not shown as a separate top-level
    // window.
    QCOMPARE(env.nav->currentRoute(), dialog.data());
    QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
    QTRY_VERIFY(!dialog);
    QCOMPARE(env.message(page), QString("QSO deleted successfully"));
    QTRY_VERIFY(!page->isLoading());
    // The second card's own record went; the list shows all the rest while the filter stays.
    QCOMPARE(shown(*page), QStringList({"AB1CD/ISS", "AB1CD/SO-50"}));
    QCOMPARE(QsoStorageManager::_instance()->loadQsos().size(), 2);
    QCOMPARE(page->satelliteFilter()->text(), QString("iss"));
    QTest::keyClick(page->satelliteFilter(), Qt::Key_Backspace);
    QTest::keyClicks(page->satelliteFilter(), "s");
    QCOMPARE(shown(*page), QStringList({"AB1CD/ISS"}));
}

// With no records, the menu offers only import, and a CSV share says there is nothing to export.
// After a record is written and loaded, the menu adds a separator and the four share entries. Each
// entry's data is the key that _onMenuSelected takes, and every non-separator entry has an icon.
void tst_QsoListPage::noRecordsAtAll() {
    Env env;
    MyQsoListPage* page = env.open();
    QVERIFY(page);
    QCOMPARE(page->title(), QString("QSO List (0)"));
    QCOMPARE(page->emptyLabel()->text(), QString("No QSOs yet.\nStart logging your contacts!"));
    QVERIFY(page->emptyLabel()->isVisible());
    page->populateMenu();
    QStringList entries;
    for (QAction* a : page->menu()->actions())
        entries << a->text();
    QCOMPARE(entries, QStringList{"Import JSON"});
    page->_shareAsCsv();
    QCOMPARE(env.message(page), QString("No QSOs to export"));

    writeLog({contact("AB1CD", "ISS")});
    page->_loadQsos();
    QTRY_VERIFY(!page->isLoading());
    page->populateMenu();
    entries.clear();
    QStringList values;
    for (QAction* a : page->menu()->actions()) {
        entries << (a->isSeparator() ? "-" : a->text());
        values << a->data().toString();
        QVERIFY(a->isSeparator() || !a->icon().isNull());
    }
    QCOMPARE(entries, QStringList({"Import JSON", "-", "Share as Image", "Share as CSV",
                                   "Share as JSON", "Send via Email"}));
    QCOMPARE(values, QStringList({"import", "", "image", "csv", "json", "email"}));
}

// A number where the callsign's string belongs makes the log unreadable. The page shows
// unreadableText with a count of 0 and leaves the file's bytes exactly as they were.
void tst_QsoListPage::unreadableLogSaysSo() {
    Env env;
    QDir().mkpath(QFileInfo(logPath()).path());
    QVERIFY(QsoFixtures::writeBytes(logPath(), "[{\"callsign\": 5}]"));
    MyQsoListPage* page = env.open();
    QVERIFY(page);
    QCOMPARE(page->title(), QString("QSO List (0)"));
    QCOMPARE(page->emptyLabel()->text(), MyQsoListPage::unreadableText);
    QCOMPARE(QsoFixtures::readBytes(logPath()), QByteArray("[{\"callsign\": 5}]"));
}

// The factory records the mode and index the page hands to the edit form, so the test can check
// which card's record was passed on.
void tst_QsoListPage::twinsAreEditedAndDeletedByTheirOwnCard() {
    Env env;
    // Equal in callsign, date, time and satellite; only the mode tells them apart.
    writeLog({contact("AB1CD", "ISS", "FM"), contact("AB1CD", "ISS", "SSB")});
    QList<std::pair<QString, int>> edits;
    QPointer<QWidget> form;
    MyQsoListPage::setEditPageFactory([&](const QsoRecord& record, int index) {
        edits << std::pair{record.mode(), index};
        form = new QWidget;
        return form.data();
    });
    MyQsoListPage* page = env.open();
    QVERIFY(page);
    // Return on the second card edits it.
    page->listView()->setFocus();
    page->listView()->setCurrentIndex(page->listView()->model()->index(1, 0));
    QTest::keyClick(page->listView(), Qt::Key_Return);
    QCOMPARE(edits, (QList<std::pair<QString, int>>{{"SSB", 1}}));
    // The form built by the factory becomes the current route.
    QCOMPARE(env.nav->currentRoute(), form.data());
    // The form closes: the list reads the log again (here changed by the form).
    writeLog({contact("AB1CD", "ISS", "FM"), contact("AB1CD", "ISS", "CW")});
    QVERIFY(env.nav->pop());
    QTRY_VERIFY(!form);
    QTRY_VERIFY(!page->isLoading());
    // The pop triggered a reload, so the second card now shows the CW record that was written
    // while the form was open.
    QCOMPARE(page->filteredQsos().at(1).mode(), QString("CW"));
    // The edit button of the first card hands over the first.
    QTest::mouseClick(page->listView()->viewport(), Qt::LeftButton, {},
                      env.cardButton(page, 0, QsoCardPainter::Button::Edit).center());
    QCOMPARE(edits.last(), (std::pair<QString, int>{"FM", 0}));
    QVERIFY(env.nav->pop());
    QTRY_VERIFY(!page->isLoading());

    // Delete on the second card deletes the second.
    page->listView()->setFocus();
    page->listView()->setCurrentIndex(page->listView()->model()->index(1, 0));
    QTest::keyClick(page->listView(), Qt::Key_Delete);
    QPointer<QsoDeleteDialog> dialog = page->shownDialog();
    QVERIFY(dialog);
    QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
    QTRY_VERIFY(!page->isLoading());
    const QList<QsoRecord> left = QsoStorageManager::_instance()->loadQsos();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().mode(), QString("FM"));
}

// Uses the real HomePage2 form. It opens in edit mode at index 1 with that card's SSB mode. Saving
// it replaces that record alone. The order of the log is not checked, so the modes are sorted
// before they are compared.
void tst_QsoListPage::theEditFormUpdatesTheCardsOwnRecord() {
    Env env;
    writeLog({contact("AB1CD", "ISS", "FM"), contact("AB1CD", "ISS", "SSB")});
    MyQsoListPage* page = env.open();
    QVERIFY(page);
    QTest::mouseClick(page->listView()->viewport(), Qt::LeftButton, {},
                      env.cardButton(page, 1, QsoCardPainter::Button::Edit).center());
    QPointer<HomePage2> form = qobject_cast<HomePage2*>(env.nav->currentRoute());
    QVERIFY(form);
    QVERIFY(form->isEditMode());
    QCOMPARE(form->editIndex(), 1);
    QCOMPARE(form->field(HomePage2::Mode)->text(), QString("SSB"));
    form->field(HomePage2::Mode)->setText("CW");
    QTest::mouseClick(form->addButton(), Qt::LeftButton);
    // The form closes itself after the update; the list reads the log again.
    QTRY_VERIFY_WITH_TIMEOUT(!form, 5000);
    QTRY_VERIFY(!page->isLoading());
    QCOMPARE(env.nav->currentRoute(), page);
    const QList<QsoRecord> log = QsoStorageManager::_instance()->loadQsos();
    QCOMPARE(log.size(), 2);
    QStringList modes;
    for (const QsoRecord& r : log)
        modes << r.mode();
    modes.sort();
    QCOMPARE(modes, QStringList({"CW", "FM"}));
    QCOMPARE(page->filteredQsos().size(), 2);
}

// The page still shows the two records it loaded, while the file now has NEW1 at position 0.
// Deleting card 1 (XY9Z) must not remove AB1CD, which now sits at position 1. The delete fails,
// leaves the log bytes unchanged and does not reload the list.
void tst_QsoListPage::aLogChangedBehindTheListDeletesNothing() {
    Env env;
    writeLog({contact("AB1CD", "ISS"), contact("XY9Z", "ISS")});
    MyQsoListPage* page = env.open();
    QVERIFY(page);
    // Another contact is logged first: every position has moved by one.
    writeLog({contact("NEW1", "ISS"), contact("AB1CD", "ISS"), contact("XY9Z", "ISS")});
    const QByteArray before = QsoFixtures::readBytes(logPath());
    QPointer<QsoDeleteDialog> dialog = env.askDelete(page, 1);
    QVERIFY(dialog);
    QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
    QTRY_VERIFY(!dialog);
    QCOMPARE(env.message(page), QString("Failed to delete QSO"));
    QCOMPARE(QsoFixtures::readBytes(logPath()), before);
    QVERIFY(!page->isLoading());
    QCOMPARE(shown(*page), QStringList({"AB1CD/ISS", "XY9Z/ISS"}));
}

// Three ways of closing the delete dialog without confirming it; each must leave the log as it
// was.
void tst_QsoListPage::deleteAnsweredOtherwiseDeletesNothing_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("escape") << "escape";
    QTest::newRow("click outside") << "outside";
}

void tst_QsoListPage::deleteAnsweredOtherwiseDeletesNothing() {
    QFETCH(QString, answer);
    Env env;
    writeLog({contact("AB1CD", "ISS"), contact("XY9Z", "ISS")});
    const QByteArray before = QsoFixtures::readBytes(logPath());
    MyQsoListPage* page = env.open();
    QVERIFY(page);
    QPointer<QsoDeleteDialog> dialog = env.askDelete(page, 0);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // Focus starts on the cancel button once the dialog is active.
    QTRY_COMPARE(QApplication::focusWidget(), dialog->cancelButton());
    if (answer == "cancel")
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    else if (answer == "escape")
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(env.host.windowHandle(), Qt::LeftButton, {}, QPoint(3, 3));
    QTRY_VERIFY(!dialog);
    // Gives any deferred work a moment to run, so the log and message checks below would catch a
    // late delete.
    QTest::qWait(20);
    QCOMPARE(QsoFixtures::readBytes(logPath()), before);
    QCOMPARE(env.message(page), QString());
    QCOMPARE(shown(*page).size(), 2);
    QCOMPARE(env.nav->currentRoute(), page);
}

// The accessible text lists every field. The bare record has no own callsign or grid, so those
// parts are left out, and its date and time appear exactly as stored, without reshaping.
void tst_QsoListPage::cardsAreReadAndTipped() {
    Env env;
    const QsoRecord full = contact("AB1CD", "ISS");
    const QsoRecord bare("XY9Z", "AO-91", "2024-03-15", "1430", "", "", "", "", "", "", "", "",
                         QsoTimestamp(2024, 1, 2, 3, 4, 5, 0, true));
    writeLog({full, bare});
    MyQsoListPage* page = env.open();
    QVERIFY(page);
    QAbstractItemModel* model = page->listView()->model();
    QCOMPARE(model->data(model->index(0, 0), Qt::AccessibleTextRole).toString(),
             QString("AB1CD, ISS, Added: 15-03-2024, Grid: JN45, Date: 15/03/2024, Time: "
                     "14:30:00, Mode: FM, TX: 2M / 145.990, RX: 70CM / 437.800, My Call: QX7ZRV, "
                     "My Grid: JN46"));
    // No own callsign or grid: those rows are left out; a UTC timestamp shows its local date.
    QCOMPARE(model->data(model->index(1, 0), Qt::AccessibleTextRole).toString(),
             QString("XY9Z, AO-91, Added: 02-01-2024, Grid: , Date: 2024-03-15, Time: 1430, "
                     "Mode: , TX:  / , RX:  / "));
    // Both rows have one height, and the view asks no row for its size.
    QCOMPARE(page->listView()->visualRect(model->index(0, 0)).height(),
             QsoListDelegate::rowHeight());
    QCOMPARE(page->listView()->visualRect(model->index(1, 0)).height(),
             QsoListDelegate::rowHeight());
    // Every row has the same height, so uniformItemSizes can be on; the card must also span the
    // viewport's width to within 30 px.
    QVERIFY(page->listView()->uniformItemSizes());
    QVERIFY(page->listView()->visualRect(model->index(0, 0)).width() >
            page->listView()->viewport()->width() - 30);
    // The buttons' tips.
    for (auto [which, tip] : {std::pair{QsoCardPainter::Button::Edit, QString("Edit QSO")},
                              std::pair{QsoCardPainter::Button::Delete, QString("Delete QSO")}}) {
        const QPoint at = env.cardButton(page, 0, which).center();
        // A tooltip help event sent to the viewport at a button's center must bring up that
        // button's tip.
        QHelpEvent help(QEvent::ToolTip, at, page->listView()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(page->listView()->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), tip);
    }
}

// The picker's answer starts empty, so the first import is a cancelled dialog: the request's title
// and filter are checked, no message appears and the log is unchanged. After a real import, a
// second import of the same file adds nothing, so the model is never reset. Finally the page is
// popped before the picker answers, and the log must stay at 3 records.
void tst_QsoListPage::importMergesAndReportsOnce() {
    Env env;
    writeLog({contact("OLD1", "ISS")});
    MyQsoListPage* page = env.open();
    QVERIFY(page);
    // A cancelled dialog: nothing said, nothing written.
    const QByteArray before = QsoFixtures::readBytes(logPath());
    page->_onMenuSelected("import");
    QTRY_COMPARE(env.picker.requests.size(), 1);
    QCOMPARE(env.picker.requests.first().title, QString("Select JSON file to import"));
    QCOMPARE(env.picker.requests.first().nameFilter, QString("*.json"));
    QTest::qWait(20);
    QCOMPARE(env.message(page), QString());
    QCOMPARE(QsoFixtures::readBytes(logPath()), before);

    QTemporaryDir folder;
    const QString file = folder.filePath("three.json");
    QVERIFY(QsoFixtures::writeBytes(
        file, R"([{"callsign":"NEW1","satellite":"ISS","qsoDate":"20240101","timeOn":"10:00"},
                  {"callsign":"NEW2","satellite":"SO-50","qsoDate":"15/01/2024","timeOn":"14.30"},
                  {"callsign":"BAD","satellite":"ISS","qsoDate":"20240101"}])"));
    env.picker.answer = file;
    page->_importFromJson();
    QTRY_COMPARE(env.message(page), QString("2 QSOs imported successfully (1 skipped)"));
    QTRY_VERIFY(!page->isLoading());
    QCOMPARE(page->filteredQsos().size(), 3);

    // Counts model resets during the second import; zero proves that an import adding nothing does
    // not reload the list.
    QSignalSpy resets(page->listView()->model(), &QAbstractItemModel::modelReset);
    page->_importFromJson();
    QTRY_COMPARE(env.message(page), QString("No new QSOs imported (1 invalid) (2 duplicates)"));
    QTest::qWait(20);
    QVERIFY(!page->isLoading());
    QCOMPARE(resets.count(), 0);

    // The page is gone before the dialog answers: nothing happens.
    env.picker.answer = file;
    page->_importFromJson();
    env.nav->pop();
    QTest::qWait(20);
    QCOMPARE(QsoStorageManager::_instance()->loadQsos().size(), 3);
}

// The log holds "not a log". Importing one record sets it aside under a qso_log_unreadable_ name
// with its bytes intact, the list then shows only the new record, and a QsoLogMovedDialog route
// names the set-aside path.
void tst_QsoListPage::importIntoAnUnreadableLogSetsItAside() {
    Env env;
    QDir().mkpath(QFileInfo(logPath()).path());
    QVERIFY(QsoFixtures::writeBytes(logPath(), "not a log"));
    MyQsoListPage* page = env.open();
    QVERIFY(page);
    QTemporaryDir folder;
    const QString file = folder.filePath("one.json");
    QVERIFY(QsoFixtures::writeBytes(
        file, R"([{"callsign":"NEW1","satellite":"ISS","qsoDate":"20240101","timeOn":"10:00"}])"));
    env.picker.answer = file;
    page->_importFromJson();
    QTRY_COMPARE(env.message(page), QString("1 QSO imported successfully"));
    QTRY_VERIFY(!page->isLoading());
    QCOMPARE(shown(*page), QStringList{"NEW1/ISS"});
    const QStringList aside =
        QDir(QFileInfo(logPath()).path()).entryList({"qso_log_unreadable_*.json"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    const QString asidePath = QFileInfo(logPath()).path() + "/" + aside.first();
    QCOMPARE(QsoFixtures::readBytes(asidePath), QByteArray("not a log"));
    // The user is told where the old log went.
    auto* moved = qobject_cast<QsoLogMovedDialog*>(env.nav->currentRoute());
    QVERIFY(moved);
    QCOMPARE(moved->text(), QsoLogMovedDialog::message(asidePath));
}

// The CSV file name carries kNow in Berlin time, and its contents equal _generateCsvContent for
// the same records. The file stays until the delayed deletion in later is run by hand. The JSON
// export under a filter holds only what is shown and uses the fixed name qso_log.json.
void tst_QsoListPage::textExportsWriteTheirFiles() {
    Env env;
    const QList<QsoRecord> two{contact("AB1CD", "ISS"), contact("XY9Z", "AO-91")};
    writeLog(two);
    MyQsoListPage* page = env.open();
    QVERIFY(page);
    page->_onMenuSelected("csv");
    QTRY_COMPARE(env.message(page), QString("CSV shared successfully"));
    QCOMPARE(env.share.calls.size(), 1);
    const auto csv = env.share.calls.at(0);
    QCOMPARE(csv.request.files, QStringList{env.tempFile("qso_log_20250301_130000.csv")});
    QCOMPARE(csv.contents.first(), QsoExports::_generateCsvContent(two).toUtf8());
    QCOMPARE(csv.request.subject, QString("QSO Log CSV - 2 QSOs"));
    QCOMPARE(csv.request.text,
             QString("Ham Radio QSO Log\n\nTotal QSOs: 2\nExport Date: 2025-03-01 13:00:00"));
    QVERIFY(csv.request.anchor.has_value());
    // The file stays for the receiving program until the delayed deletion.
    QVERIFY(QFile::exists(csv.request.files.first()));
    // Exactly one job is held back: the file's delayed deletion.
    QCOMPARE(env.later.size(), 1);
    env.later.takeFirst()();
    QVERIFY(!QFile::exists(csv.request.files.first()));

    // A filtered list exports what it shows.
    QTest::keyClicks(page->callsignFilter(), "xy");
    page->_onMenuSelected("json");
    QTRY_COMPARE(env.message(page), QString("JSON shared successfully"));
    const auto json = env.share.calls.at(1);
    QCOMPARE(json.request.files, QStringList{env.tempFile("qso_log.json")});
    QCOMPARE(json.contents.first(), QsoStorageManager::encode({two.at(1)}));
    QCOMPARE(json.request.subject, QString("QSO Log JSON - 1 QSOs"));

    // A dismissed CSV share removes its file at once.
    env.share.outcome = Outcome::Dismissed;
    page->_shareAsCsv();
    QTRY_COMPARE(env.message(page), QString("Share cancelled"));
    QVERIFY(!QFile::exists(env.share.calls.at(2).request.files.first()));
}

// Email shares both the CSV and the JSON file, with a subject that counts the records and a text
// that breaks them down by satellite. Both files exist while the share is pending, and both are
// deleted when it is dismissed.
void tst_QsoListPage::emailShareDismissedDeletesBothFiles() {
    Env env;
    writeLog({contact("A1", "ISS"), contact("B2", "AO-91"), contact("C3", "ISS")});
    MyQsoListPage* page = env.open();
    QVERIFY(page);
    env.share.hold = true;
    page->_onMenuSelected("email");
    QTRY_COMPARE(env.share.waiting(), 1);
    const auto call = env.share.calls.first();
    QCOMPARE(call.request.files, QStringList({env.tempFile("qso_log_20250301_130000.csv"),
                                              env.tempFile("qso_log.json")}));
    QCOMPARE(call.request.subject, QString("QSO Log - 3 QSOs"));
    QVERIFY(call.request.text.startsWith("Ham Radio QSO Log\n\nTotal QSOs: 3\n\nQSOs by "
                                         "Satellite:\n- ISS: 2 QSOs\n- AO-91: 1 QSOs\n\n\n"));
    QVERIFY(QFile::exists(call.request.files.at(0)) && QFile::exists(call.request.files.at(1)));
    env.share.answer(Outcome::Dismissed, QString());
    QTRY_COMPARE(env.message(page), QString("Share cancelled"));
    QVERIFY(!QFile::exists(call.request.files.at(0)));
    QVERIFY(!QFile::exists(call.request.files.at(1)));
}

// For a text share, Unavailable shows no message and keeps the file. A failing share keeps the
// file and puts the service's error text in the message.
void tst_QsoListPage::textShareUnavailableKeepsTheFileSilently() {
    Env env;
    writeLog({contact("A1", "ISS")});
    MyQsoListPage* page = env.open();
    QVERIFY(page);
    env.share.outcome = Outcome::Unavailable;
    page->_shareAsCsv();
    QTRY_COMPARE(env.share.calls.size(), 1);
    QTest::qWait(30);
    QCOMPARE(env.message(page), QString());
    QVERIFY(QFile::exists(env.share.calls.first().request.files.first()));
    // A failing share keeps the file and names the error.
    env.share.error = "the portal went away";
    page->_shareAsJson();
    QTRY_COMPARE(env.message(page), QString("Failed to share JSON: the portal went away"));
    QVERIFY(QFile::exists(env.tempFile("qso_log.json")));
}

// Once a capture starts, isExporting is set and the menu button is disabled, so the second
// _shareAsImage is ignored and only one share call is made. Both are back to normal once the image
// is handed to the share. An Unavailable answer names the saved path and keeps the file.
void tst_QsoListPage::imageExport() {
    Env env;
    writeLog({contact("AB1CD", "ISS")});
    MyQsoListPage* page = env.open();
    QVERIFY(page);
    env.share.hold = true;
    page->_onMenuSelected("image");
    QVERIFY(page->isExporting());
    QVERIFY(!page->menuButton()->isEnabled());
    // A second choice while the first captures does nothing.
    page->_shareAsImage();
    QTRY_COMPARE(env.share.waiting(), 1);
    QVERIFY(!page->isExporting());
    QVERIFY(page->menuButton()->isEnabled());
    const QString path = env.tempFile("qso_log_20250301_130000.png");
    QCOMPARE(env.share.calls.first().request.files, QStringList{path});
    QCOMPARE(env.share.calls.first().request.subject, QString("QSO Log - 1 QSOs"));
    QCOMPARE(env.share.calls.first().request.text,
             QString("Ham Radio QSO Log\n\nTotal QSOs: 1\nExport Date: 2025-03-01 13:00:00"));
    // The width is read from the PNG header with pngSize, and QImage then confirms that the file
    // decodes.
    QCOMPARE(pngSize(path).width(), 1200);
    QVERIFY(!QImage(path).isNull());
    env.share.answer(Outcome::Unavailable, QString());
    QTRY_COMPARE(env.message(page), QString("Sharing unavailable. File saved to: ") + path);
    QVERIFY(QFile::exists(path));
    QCOMPARE(env.share.calls.size(), 1);
}

// 300 records alternate between two satellites and vary the last timestamp argument. The image is
// written in bands while a progress bar reports each step.
void tst_QsoListPage::imageOfALongListIsWrittenWhole() {
    Env env;
    QList<QsoRecord> many;
    // Long enough for many bands; the benchmark writes 10,000 records.
    for (int i = 0; i < 300; ++i)
        many << contact(QString("C%1").arg(i), i % 2 ? "ISS" : "SO-50", "FM", i % 60);
    writeLog(many);
    MyQsoListPage* page = env.open();
    QVERIFY(page);
    env.share.hold = true;
    // The window keeps answering while the bands are written: an event posted when the first
    // tenth is done is handled long before the last band.
    QList<int> progress;
    int answeredAt = -1;
    // When the progress first reaches 100, a zero timer is posted; it records the progress value
    // at the moment the event loop gets to it, which must fall between 100 and 500.
    connect(page->exportProgress(), &QProgressBar::valueChanged, this, [&](int v) {
        progress << v;
        if (v >= 100 && answeredAt < 0) {
            answeredAt = 0;
            QTimer::singleShot(0, [&] { answeredAt = progress.last(); });
        }
    });
    page->_shareAsImage();
    // The progress bar is still hidden right after the call and hidden again once the share is
    // waiting.
    QVERIFY(page->exportProgress()->isHidden());
    QVERIFY(QTest::qWaitFor([&] { return env.share.waiting() == 1; }, 60000));
    QVERIFY(progress.size() > 50);
    QVERIFY(answeredAt >= 100 && answeredAt < 500);
    QVERIFY(page->exportProgress()->isHidden());
    const QString path = env.share.calls.first().request.files.first();
    // The expected height starts from the height of a sheet with no records and adds one card and
    // gap for each of the 300 records; the PNG must be 1200 wide and twice that height.
    const int sheetHeight = QsoSheetPainter({}, Clock::now()).size().height() +
                            300 * int(QsoCardPainter::kHeight + QsoSheetPainter::kCardGap);
    QCOMPARE(pngSize(path), QSize(1200, 2 * sheetHeight));
    // The end of the stream is there: the image was written whole.
    QVERIFY(QsoFixtures::readBytes(path).endsWith(QByteArray::fromHex("0000000049454e44ae426082")));
}

SKELVOR_TEST_MAIN(tst_QsoListPage)
#include "tst_qso_list_page.moc"
