/*
 * Drives PrepareFieldTripPage through a PageFixture, which enables satellites, serves scripted
 * replies from a fake server and exposes the navigator and the snack text. Covered are the loading
 * label, a partial fetch failure, summary figures, cards built from incomplete records, timeline
 * and compass navigation, exports through FakeShareService, and the sweep of old temp exports.
 * init builds a fresh fixture for each test. cleanup drops the page pointer and fixture and clears
 * the ExportRunner scheduler hook that exportsFromTheSummary installs.
 */
#include "passes/many_sats_page.h"

#include "pass_page_fixture.h"

#include "app/export/export_runner.h"
#include "passes/compass_dialog.h"
#include "passes/pass_details_dialog.h"
#include "passes/pass_timeline_page.h"
#include "platform/app_paths.h"

#include "support/fake_share_service.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

using namespace pages;
using View = PassPage::View;

class TestManySatsPage : public QObject {
    Q_OBJECT

    std::unique_ptr<PageFixture> f;
    PrepareFieldTripPage* page = nullptr;

    // Polls until the page's search reports as many enabled satellites as requested, so no test
    // acts before the list is in place.
    void showPage(const QStringList& enabled) {
        f->enableOnly(enabled);
        page = f->show<PrepareFieldTripPage>();
        QTRY_COMPARE(page->search()->enabledSatellites().size(), enabled.size());
    }
    // Feeds records straight into the search, bypassing the server.
    void put(const PassRecordList& passes) { page->search()->putPasses(passes); }
    // showCard is called first because the card a test reads or clicks must exist.
    PassCard* card(int i) { return page->resultsView()->showCard(i); }

private slots:
    void init() { f = std::make_unique<PageFixture>(); }
    void cleanup() {
        // Cleared together with the fixture, so no later step uses a pointer into a destroyed
        // page.
        page = nullptr;
        f.reset();
        ExportRunner::setScheduler({});
    }

    void loadingTexts() {
        const QStringList seven = {"ISS", "SO-50", "AO-91", "AO-7", "FO-29", "AO-27", "PO-101"};
        showPage(seven);
        // The label reads "Scanning 7 …" from the seven enabled satellites and falls back to "all
        // enabled satellites" once the list empties. The double space before the comma is part of
        // the expected page text.
        QCOMPARE(page->searchButton()->text(), PrepareFieldTripPage::buttonText);
        f->serve("ISS", {passAt(kNowSecs + 7200)}, 400);
        page->gridField()->setText("JO62");
        page->searchButton()->click();
        QCOMPARE(page->currentView(), View::Loading);
        QCOMPARE(page->loadingLabelText(),
                 QString("Scanning 7 enabled satellites passes, Please Hang On..."));
        // The list emptied meanwhile (a store that cannot be read).
        f->memory.setString(PrefKeys::minPassAngle, "steep");
        f->settingsSaved();
        QCOMPARE(page->loadingLabelText(),
                 QString("Scanning all enabled satellites , Please Hang On..."));
        // Waits out the running search, up to 15 s, before the fixture is torn down.
        QTRY_VERIFY_WITH_TIMEOUT(!page->search()->isLoading(), 15000);
    }

    // SO-50 answers with HTTP 500 while ISS succeeds. Results still show, and the warning names
    // only the failing satellite.
    void partialFailureWarning() {
        showPage({"ISS", "SO-50"});
        f->serve("ISS", {passAt(kNowSecs + 7200)});
        f->server.setHandler(prefixOf("SO-50"), [](const FakeN2YOServer::Request&) {
            return Reply::withStatus(500, "Internal Server Error");
        });
        page->gridField()->setText("JO62");
        page->searchButton()->click();
        QTRY_COMPARE(page->currentView(), View::Results);
        QCOMPARE(f->snackText(), QString("Warning: Could not fetch data for SO-50. Showing "
                                         "results from other satellites."));
        QCOMPARE(page->resultsView()->summaryTitle(), QString("<<<  Summary  >>>"));
    }

    // "Enabled Satellites: 9/50" appears with 9 enabled and is left out with 10.
    void summaryFigures_data() {
        QTest::addColumn<int>("enabled");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("9 enabled")
            << 9
            << QStringList({"Total Passes: 7", "Unique Satellites: 3", "Enabled Satellites: 9/50",
                            "Most Active: AO-91"});
        QTest::newRow("10 enabled")
            << 10 << QStringList({"Total Passes: 7", "Unique Satellites: 3", "Most Active: AO-91"});
    }
    void summaryFigures() {
        QFETCH(int, enabled);
        QFETCH(QStringList, texts);
        showPage(supportedSatellites.mid(0, enabled));
        PassRecordList passes;
        // ISS and AO-91 each have 3 passes and SO-50 has 1, giving a total of 7 and 3 unique
        // satellites. The expected Most Active in this tie is AO-91.
        const QStringList order = {"ISS", "AO-91", "SO-50", "ISS", "AO-91", "ISS", "AO-91"};
        for (int i = 0; i < order.size(); ++i)
            passes << recordOf(order[i], kNowSecs + 3600 + i * 900);
        put(passes);
        QCOMPARE(page->currentView(), View::Results);
        QCOMPARE(page->resultsView()->summaryTexts(), texts);
    }

    // The first record has no name fields and the second no "pass" samples.
    void recordsWithoutNameOrAzimuths() {
        showPage({"ISS"});
        PassRecord nameless = recordOf("ISS", kNowSecs + 3600);
        nameless.erase("satellite");
        nameless.erase("satellite_name");
        PassRecord noAzimuths = recordOf("ISS", kNowSecs + 7200);
        noAzimuths.erase("pass");
        put({nameless, noAzimuths});
        PassCard* first = card(0);
        // Without a name, the first chip shows the maximum elevation, there is no preset line, the
        // card keeps its base height, and the details title ends after "Pass #1 - ".
        QCOMPARE(first->chipTexts().value(0), QString("Max: 45.0°"));
        QVERIFY(!first->showsPresetLine());
        QCOMPARE(first->height(), PassCard::kBaseHeight);
        first->infoButton()->click();
        QPointer<PassDetailsDialog> dialog = page->findChild<PassDetailsDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QString("Pass #1 - "));
        dialog->closeButton()->click();
        QTRY_VERIFY(!dialog);

        PassCard* second = card(1);
        // Without samples, both azimuth texts fall back to N/A, but the name chip and preset line
        // remain.
        QVERIFY(second->aosText().endsWith("N/A° N/A"));
        QVERIFY(second->losText().endsWith("N/A° N/A"));
        QVERIFY(second->showsPresetLine());
        QCOMPARE(second->chipTexts().value(0), QString("ISS"));
    }

    void timeline() {
        showPage({"ISS"});
        page->_openTimeline();
        // With no results yet, opening the timeline only shows a message.
        QCOMPARE(f->snackText(), QString("No pass predictions to visualize"));
        put({recordOf("ISS", kNowSecs + 3600)});
        page->resultsView()->timelineButton()->click();
        QCOMPARE(f->navigator->routes().size(), 2);
        auto* timeline = qobject_cast<PassTimelinePage*>(f->navigator->currentRoute());
        QVERIFY(timeline);
        QCOMPARE(timeline->passes().size(), 1);
        // The expected timeline window for the single pass.
        QCOMPARE(timeline->startTime(), QDateTime(QDate(2025, 3, 1), QTime(13, 0)));
        QCOMPARE(timeline->endTime(), QDateTime(QDate(2025, 3, 1), QTime(19, 0)));
        QVERIFY(f->navigator->pop());

        // The card's path opens the compass of its pass.
        page->gridField()->setText(" JO62 ");
        card(0)->compassButton()->click();
        auto* compass = qobject_cast<CompassDialog*>(f->navigator->currentRoute());
        QVERIFY(compass);
        QCOMPARE(compass->values().satelliteName, QString("ISS"));
        QCOMPARE(compass->values().location, QString("JO62"));
        compass->reject();
        QTRY_COMPARE(f->navigator->routes().size(), 1);
        // An unparsable date blocks the timeline with a message, and no route is pushed.
        page->dateField()->setText("99-99");
        page->resultsView()->timelineButton()->click();
        QCOMPARE(f->snackText(), QString("Invalid date/time format"));
        QCOMPARE(f->navigator->routes().size(), 1);
    }

    void exportsFromTheSummary() {
        QList<std::function<void()>> deletions;
        // Deletion callbacks are kept so the test can run them when it chooses. Every other delay
        // runs on the next event-loop turn.
        ExportRunner::setScheduler([&](int ms, std::function<void()> then) {
            if (ms == ExportRunner::kDeletionDelayMs)
                deletions << then;
            else
                QTimer::singleShot(0, std::move(then));
        });
        FakeShareService share;
        share.hold = true;
        showPage({"ISS"});
        put({recordOf("ISS", kNowSecs + 3600), recordOf("ISS", kNowSecs + 7200)});

        page->resultsView()->exportCsvButton()->click();
        QTRY_COMPARE(share.waiting(), 1);
        const QString csv = share.calls[0].request.files.value(0);
        QVERIFY(csv.contains("/Satellite_Pass_Predictions_"));
        QVERIFY(share.calls[0].contents[0].startsWith("Pass_No,Sat,"));
        // Answered with the default arguments, which the test expects to report success.
        share.answer();
        QTRY_COMPARE(f->snackText(), QString("Pass predictions shared successfully"));
        QVERIFY(QFile::exists(csv));
        QTRY_COMPARE(deletions.size(), 1);
        deletions.takeFirst()();
        // The CSV file is deleted only when the held deletion callback runs.
        QVERIFY(!QFile::exists(csv)); // gone at 15 s

        // Two image exports side by side: the bar shows until the second ends.
        QProgressBar* bar = page->resultsView()->progressBar();
        // Two screenshot exports in a row. The progress bar must stay visible until the second
        // share has been answered.
        page->resultsView()->screenshotButton()->click();
        page->resultsView()->screenshotButton()->click();
        QVERIFY(bar->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(share.waiting(), 2, 20000);
        QVERIFY(share.calls[1].request.files.value(0).endsWith(".png"));
        QVERIFY(share.calls[1].contents[0].startsWith("\x89PNG"));
        QCOMPARE(bar->value(), 1000);
        share.answer();
        QTRY_COMPARE(f->snackText(), QString("Pass predictions shared successfully"));
        QVERIFY(bar->isVisible());
        // The second answer is a dismissal, so the bar hides and the snack reads "Share
        // cancelled".
        share.answer(ShareService::Outcome::Dismissed, {});
        QTRY_VERIFY(!bar->isVisible());
        QCOMPARE(f->snackText(), QString("Share cancelled"));

        // The calendar button writes the pass's event into the downloads folder.
        card(0)->calendarButton()->click();
        QVERIFY(f->snackText().startsWith("Calendar file saved to Downloads: "));
        QVERIFY(QFile::exists(AppPaths::downloadsFolder() + "/ISS_pass.ics"));
    }

    // Two files are backdated by two hours. Only the one matching the multi-satellite export name
    // is removed when the page is created. The process id keeps the names apart from other runs.
    void sweepsOldExportsWhenCreated() {
        const QString folder = AppPaths::tempFolder();
        QVERIFY(!folder.isEmpty());
        const QString tag = QString::number(QCoreApplication::applicationPid());
        const QString old = folder + "/Multi_Satellite_Pass_Predictions_" + tag + ".csv";
        const QString other = folder + "/Other_" + tag + ".csv";
        for (const QString& path : {old, other}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            file.close();
            // setFileTime needs an open file, so the file is reopened after writing.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-7200),
                                     QFileDevice::FileModificationTime));
        }
        // The sweep measures against the application's clock.
        Clock::reset();
        showPage({"ISS"});
        QTRY_VERIFY(!QFile::exists(old));
        QVERIFY(QFile::exists(other));
        QFile::remove(other);
    }
};

SKELVOR_TEST_MAIN(TestManySatsPage)
#include "tst_many_sats_page.moc"
