// usage: shell_shot out.png [--arabic] [--dark] [--tab N] [--page support|manual|edit|qso-list]
//                         [--wait MS] [--clock ISO-UTC] [--size WxH] [--map] [--pin LAT,LON]
//                         [--track] [--ground-track] [--view LAT,LON,ZOOM] [--grid-input TEXT]
//                         [--press ID,ID,...] [--hunters]
//                         [--select NAME] [--search] [--details N] [--menu]
//                         [--qso-log FILE] [--qso-form] [--qso-suggest TEXT] [--qso-image OUT.png]
//                         [--no-first-time] [--save-key KEY]
//                         [--qso-filter CALL,SAT] [--qso-menu] [--qso-delete] [--qso-unreadable]
//                         [--qso-sheet OUT.png]
//                         [--press-export csv|image] [--export-copy OUT] [--compass N]
// Starts the window as the application does, applies the choices as a user would (the flag
// button, the tab), waits, and saves what the window shows, dialogs included.
//
// The map's tiles always come from an in-process local tile server. --map adds the map set-up:
// a local N2YO server whose satellites move, the dev keys and a home locator in the
// preferences, a key in a memory credential store, and the replayed NMEA file as the device.
// --track and --ground-track switch those on through the page's operations. --view moves the
// map, --grid-input jumps to a locator as the input dialog does, --press presses the map's
// control buttons by their names, in order. --hunters switches grid hunting on with its dots,
// circles and lines, and writes a small QSO log when there is none.
// --qso-log puts FILE in place of the QSO log first; --page edit opens its first contact on the
// edit page; --qso-form fills the New-QSO form, --qso-suggest types TEXT into its satellite
// field (the suggestions open); --qso-image exports the statistics image into OUT.png (the share
// answers "unavailable", so the file stays to be copied).
//
// The pass pages (run it through tools/n2yo_devserver/run-with-devserver.sh for their data):
// --select NAME chooses NAME in the One-Sat menu; --search presses the shown tab's search button
// and waits for the results or a message (the shot follows --wait ms later; with --wait 0 it is
// taken while the search still runs); --details N opens card N's details dialog; --menu leaves
// the One-Sat selector menu open. Open popups are drawn as dialogs are.
// --press-export presses the summary's "Export CSV" or "Screenshot" button after the search; the
// shot is taken once the share dialog is open (with --wait 0: as soon as the image export's
// progress bar shows), and --export-copy copies the first shared file to OUT. --compass N opens
// card N's compass dialog.
//
// --no-first-time leaves the first-time dialog out; --save-key types KEY into the settings page's
// key field and presses "Save Settings", to show what the page says of the desktop's keyring.
// --page qso-list shows the QSO list over a sample log; the --qso-… choices type the filters,
// open the menu or the delete dialog, put an unreadable log in place, or write the export sheet
// of the sample log as a PNG file. The QSO log is always kept in a temporary folder, never the
// user's own.
#include "app/catalogue/satellite_defaults.h"
#include "app/help/support_page.h"
#include "app/help/user_manual_page.h"
#include "app/settings/preference_keys.h"
#include "app/settings/settings_page.h"
#include "app/shell/master_page.h"
#include "app/shell/my_app.h"
#include "app/shell/startup.h"
#include "app/theme/global_flags.h"
#include "grid_locator/grid_locator_page.h"
#include "grid_locator/map_control_buttons.h"
#include "passes/one_sat_page.h"
#include "passes/pass_card.h"
#include "passes/pass_form_fields.h"
#include "passes/pass_results_view.h"
#include "passes/pass_search.h"
#include "platform/clock.h"
#include "platform/credential_store.h"
#include "platform/location_provider.h"
#include "platform/navigator.h"
#include "platform/preferences.h"
#include "platform/share/share_service.h"
#include "qso/new_qso_page.h"
#include "qso/qso_storage_manager.h"

#include "support/fake_n2yo_server.h"
#include "support/fake_tile_server.h"

#include "platform/banded_png_capture.h"
#include "platform/rebuild_notifier.h"
#include "qso/qso_exports.h"
#include "qso/qso_list_page.h"
#include "qso/qso_sheet_painter.h"
#include "qso/qso_storage_manager.h"
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QNmeaPositionInfoSource>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cmath>
#include <optional>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Startup::prepareApplication(app);
    Startup::_initializeServices();
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    if (args.contains("--dark"))
        isDarkMode = true;
    // A standing clock makes shots of pages that show the time comparable between runs.
    if (int i = args.indexOf("--clock"); i > 0 && i + 1 < args.size())
        Clock::setFixed(QDateTime::fromString(args[i + 1], Qt::ISODate));
    int wait = 1200;
    if (int i = args.indexOf("--wait"); i > 0 && i + 1 < args.size())
        wait = args[i + 1].toInt();
    // Without --size the window takes the size the application gives it on this screen.
    std::optional<QSize> size;
    if (int i = args.indexOf("--size"); i > 0 && i + 1 < args.size()) {
        const QStringList wh = args[i + 1].split('x');
        if (wh.size() == 2)
            size = QSize(wh[0].toInt(), wh[1].toInt());
    }

    FakeTileServer tiles;
    tiles.setStyle(FakeTileServer::Style::Map);
    tiles.listen();
    Preferences* prefs = Preferences::instance();
    // Stored too: the settings page, built after the first frame, applies the stored scheme.
    if (args.contains("--dark"))
        prefs->setBool(PrefKeys::darkModeEnabled, true);
    if (args.contains("--no-first-time"))
        prefs->setBool(PrefKeys::firstTimeLaunch, false);
    prefs->setString(PrefKeys::devTileUrlLight, tiles.urlTemplate());
    prefs->setString(PrefKeys::devTileUrlDark, tiles.urlTemplate());

    const bool map = args.contains("--map");
    FakeN2YOServer n2yo;
    MemoryCredentialStore credentials;
    std::unique_ptr<QtLocationProvider> device;
    if (map) {
        // Where each shown satellite is at the start, and how fast it moves (degrees a second).
        struct Taught {
            double lat, lon, dLon;
        };
        static const QHash<QString, Taught> taught = {{"ISS", {44, -12, 0.06}},
                                                      {"SO-50", {28, 22, 0.05}},
                                                      {"AO-7", {58, 42, 0.04}},
                                                      {"AO-27", {86, 10, 0.05}},
                                                      {"FO-29", {18, -42, 0.05}}};
        for (const QString& name : supportedSatellites)
            prefs->setBool(PrefKeys::satPrefix + name, taught.contains(name));
        n2yo.start();
        n2yo.setHandler(FakeN2YOServer::kPositionsPrefix, [](const FakeN2YOServer::Request& r) {
            const QList<QByteArray> parts = r.target.split('/');
            const int id = parts.value(5).toInt();
            const int seconds = parts.value(9).toInt();
            Taught t{0, 0, 0.05};
            for (auto it = taught.begin(); it != taught.end(); ++it)
                if (SatelliteData::getNoradId(it.key()) == id)
                    t = it.value();
            const qint64 first = Clock::now().toSecsSinceEpoch();
            QList<FakeN2YOServer::Position> out;
            const int step = seconds > 60 ? 10 : 1;
            for (int i = 0; i < seconds; i += step) {
                FakeN2YOServer::Position p;
                // The track sweeps an inclined orbit; the live positions creep along it.
                p.satlatitude = seconds > 60 ? t.lat * std::cos(2 * M_PI * i / 5560.0) : t.lat;
                const double lon = t.lon + (seconds > 60 ? 0.0667 : t.dLon) * i;
                p.satlongitude = std::fmod(lon + 540.0, 360.0) - 180.0;
                p.sataltitude = 408;
                p.timestamp = first + i;
                out << p;
            }
            return FakeN2YOServer::Reply::json(FakeN2YOServer::positionsBody(id, "SAT", out));
        });
        prefs->setString(PrefKeys::devN2yoBaseUrl, n2yo.baseUrl());
        prefs->setString(PrefKeys::defaultGridLocation, "IO81");
        prefs->setBool(PrefKeys::firstTimeLaunch, false);
        credentials.values.insert(PrefKeys::n2yoApiKey, "DEMO");
        CredentialStore::setInstance(&credentials);
        auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
        auto* file =
            new QFile(QStringLiteral(SKELVOR_TEST_DATA_DIR "/location/london.nmea"), source);
        file->open(QIODevice::ReadOnly);
        source->setDevice(file);
        device = std::make_unique<QtLocationProvider>(source);
        LocationProvider::setInstance(device.get());
    }

    // The QSO list's sample log, in a folder of its own.
    QTemporaryDir qsoFolder;
    QsoStorageManager qsoStorage(qsoFolder.path());
    QList<QsoRecord> qsoSample;
    {
        struct Row {
            const char *call, *sat, *date, *time, *mode, *grid, *tx, *txf, *rx, *rxf, *myCall;
        };
        const Row rows[] = {
            {"AB1CD", "ISS", "20250228", "183000", "FM", "JN45", "2M", "145.990", "70CM", "437.800",
             "QX7ZRV"},
            {"XY9Z", "SO-50", "20250227", "09:15:00", "FM", "IO91", "2M", "145.850", "70CM",
             "436.795", "QX7ZRV"},
            {"AB1CD", "AO-91", "20250226", "20:02", "FM", "JN45", "70CM", "435.250", "2M",
             "145.960", ""},
            {"KD2QRP", "RS-44", "20250225", "064500", "SSB", "FN20", "2M", "145.965", "70CM",
             "435.640", "QX7ZRV"},
            {"VE3LONGCALLSIGN/P", "ISS", "2025-02-24", "21:30", "APRS", "EN82", "2M", "145.825",
             "2M", "145.825", "QX7ZRV"},
            {"G4ABC", "AO-7", "20250223", "120000", "CW", "IO81", "2M", "145.900", "10M", "29.450",
             ""},
        };
        int i = 0;
        for (const Row& r : rows)
            qsoSample << QsoRecord(r.call, r.sat, r.date, r.time, r.mode, r.grid, r.tx, r.txf, r.rx,
                                   r.rxf, r.myCall, QString(r.myCall).isEmpty() ? "" : "JN46",
                                   QsoTimestamp(2025, 2, 28 - i++, 18, 31, 0));
    }
    QFile qsoLog(qsoFolder.filePath("qso_log.json"));
    if (args.contains("qso-list") && qsoLog.open(QIODevice::WriteOnly))
        qsoLog.write(args.contains("--qso-unreadable") ? QByteArray("[{\"callsign\": 5}]")
                                                       : QsoStorageManager::encode(qsoSample));
    qsoLog.close();
    QsoStorageManager::setInstance(&qsoStorage);
    if (args.contains("qso-list"))
        prefs->setBool(PrefKeys::firstTimeLaunch, false);
    if (int i = args.indexOf("--qso-sheet"); i > 0 && i + 1 < args.size()) {
        const QsoSheetPainter sheet(qsoSample, Clock::now());
        QSaveFile out(args[i + 1]);
        out.open(QIODevice::WriteOnly);
        BandedPngCapture capture(
            sheet.size(), QsoExports::kImagePixelRatio,
            [&sheet](QPainter& p, const QRectF& band) { sheet.paint(p, band); }, true);
        QEventLoop loop;
        QObject::connect(&capture, &BandedPngCapture::finished, &loop, &QEventLoop::quit);
        capture.start(&out);
        loop.exec();
        out.commit();
    }
    if (args.contains("--hunters")) {
        prefs->setBool(PrefKeys::gridHuntingEnabled, true);
        prefs->setBool(PrefKeys::placeWorkedGrids, true);
        prefs->setBool(PrefKeys::placeCoverageCircles, true);
        prefs->setBool(PrefKeys::placeGridLines, true);
        const QString log = QsoStorageManager::_instance()->_getQsoFile();
        if (!log.isEmpty() && !QFile::exists(log)) {
            QList<QsoRecord> records;
            for (const char* grid : {"IO91wm", "JO01", "IO81", "JN58td", "JO62", "IN93", "JN45",
                                     "KP20", "FN31", "IO83", "JO22", "JN18", "IM98", "KN04"})
                records << QsoRecord("DL1ABC", "ISS", "20250301", "12:00:00", "FM", grid, "2M",
                                     "145.990", "70CM", "437.800", "N0CALL", "IO91",
                                     QsoTimestamp::now());
            QFile file(log);
            if (file.open(QIODevice::WriteOnly))
                file.write(QsoStorageManager::encode(records));
        }
    }

    if (int i = args.indexOf("--qso-log"); i > 0 && i + 1 < args.size()) {
        prefs->setBool(PrefKeys::firstTimeLaunch, false);
        prefs->setString(PrefKeys::defaultGridLocation, "JN45");
        const QString log = QsoStorageManager::_instance()->_getQsoFile();
        QDir().mkpath(QFileInfo(log).path());
        QFile::remove(log);
        QFile::copy(args[i + 1], log);
    }

    MyApp root;
    if (size)
        root.resize(*size);
    root.show();
    if (args.contains("--arabic"))
        root.masterPage()->languageButton()->click();
    if (int i = args.indexOf("--tab"); i > 0 && i + 1 < args.size())
        root.masterPage()->selectTab(args[i + 1].toInt());
    if (int i = args.indexOf("--page"); i > 0 && i + 1 < args.size()) {
        // The secondary pages, pushed as the About page's links push them.
        if (args[i + 1] == "support")
            root.navigator()->push(new SupportPage);
        else if (args[i + 1] == "manual")
            root.navigator()->push(new UserManualPage);
        else if (args[i + 1] == "qso-list")
            root.navigator()->push(new MyQsoListPage);
        else if (args[i + 1] == "edit") {
            const QList<QsoRecord> log = QsoStorageManager::_instance()->loadQsos();
            if (!log.isEmpty())
                root.navigator()->push(new HomePage2(log.first(), 0));
        }
    }
    if (auto* list = root.findChild<MyQsoListPage*>()) {
        QTimer::singleShot(300, list, [list, args] {
            if (int i = args.indexOf("--qso-filter"); i > 0 && i + 1 < args.size()) {
                list->callsignFilter()->setText(args[i + 1].section(',', 0, 0));
                list->satelliteFilter()->setText(args[i + 1].section(',', 1, 1));
            }
            if (args.contains("--qso-delete"))
                list->_showDeleteConfirmation(0);
            if (args.contains("--qso-menu")) {
                list->populateMenu();
                list->menu()->popup(list->menuButton()->mapToGlobal(
                    QPoint(list->menuButton()->width() - 200, list->menuButton()->height())));
            }
        });
    }
    auto* qsoPage = qobject_cast<HomePage2*>(root.navigator()->currentRoute());
    if (!qsoPage)
        qsoPage = qobject_cast<HomePage2*>(root.masterPage()->page(3));
    if (qsoPage && args.contains("--qso-form")) {
        const QStringList texts = {"QX7ZRV", "JN46ab", "20250301", "14:30:00", "ISS",
                                   "FM",     "2M",     "145.990",  "70CM",     "437.800"};
        for (int f = 0; f < HomePage2::kFieldCount; ++f)
            qsoPage->field(f)->setText(texts[f]);
    }
    QString suggest;
    if (int i = args.indexOf("--qso-suggest"); i > 0 && i + 1 < args.size())
        suggest = args[i + 1];
    QString qsoImage;
    if (int i = args.indexOf("--qso-image"); i > 0 && i + 1 < args.size())
        qsoImage = args[i + 1];
    // Typed as keys, so the field hears an edit as it would from the keyboard.
    QTimer::singleShot(wait / 2, [&] {
        if (!qsoPage || suggest.isEmpty())
            return;
        QLineEdit* field = qsoPage->field(HomePage2::Satellite);
        field->clear();
        field->setFocus();
        for (const QChar c : std::as_const(suggest)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    });
    // Answers every share "unavailable": the image stays in the temporary folder.
    struct KeepFileShare : ShareService {
        QStringList files;
        void share(const Request& request, QObject* context, Done done) override {
            files = request.files;
            QPointer<QObject> guard(context);
            QTimer::singleShot(0, [guard, done] {
                if (guard)
                    done(Outcome::Unavailable, QString());
            });
        }
    } keepFile;
    if (!qsoImage.isEmpty()) {
        ShareService::setInstance(&keepFile);
        QTimer::singleShot(wait / 2, [&] {
            if (qsoPage)
                qsoPage->_exportStatisticsAsImage();
        });
    }
    if (int i = args.indexOf("--save-key"); i > 0 && i + 1 < args.size()) {
        const QString key = args[i + 1];
        QTimer::singleShot(wait / 2, &root, [&root, key] {
            if (auto* settings = dynamic_cast<SettingsPage*>(root.masterPage()->page(4))) {
                settings->apiKeyField()->setText(key);
                settings->apiKeyField()->setModified(true);
                settings->saveButton()->click();
            }
        });
    }
    auto* mapPage = dynamic_cast<GridLocatorPage*>(root.masterPage()->page(0));
    QPointF pin;
    if (int i = args.indexOf("--pin"); i > 0 && i + 1 < args.size()) {
        const QStringList ll = args[i + 1].split(',');
        pin = QPointF(ll.value(0).toDouble(), ll.value(1).toDouble());
    }
    auto argument = [&](const char* name) {
        const int i = args.indexOf(name);
        return i > 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };
    const QStringList view = argument("--view").split(',', Qt::SkipEmptyParts);
    const QString gridInput = argument("--grid-input");
    const QStringList presses = argument("--press").split(',', Qt::SkipEmptyParts);
    QTimer poll;
    bool tracked = false, trackShown = false, pinned = false, viewed = false, jumped = false;
    int ticks = 0, pressed = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!mapPage || !mapPage->isMapReady())
            return;
        ++ticks;
        // After the page's own move to the device, 100 ms after ready.
        if (ticks >= 2 && !viewed && view.size() == 3 && mapPage->mapController()) {
            viewed = true;
            mapPage->mapController()->moveAndRotate(LatLng{view[0].toDouble(), view[1].toDouble()},
                                                    view[2].toDouble(), 0);
            mapPage->refresh();
        }
        if (ticks >= 3 && !jumped && !gridInput.isEmpty()) {
            jumped = true;
            mapPage->_handleGridInput(gridInput);
        }
        // The buttons one a tick, after the view has settled.
        if (ticks > 3 && pressed < presses.size() && mapPage->controlButtons()) {
            if (QToolButton* b = mapPage->controlButtons()->button(presses[pressed]))
                b->click();
            ++pressed;
        }
        if (!pinned && !pin.isNull()) {
            pinned = true;
            mapPage->_onMapTap({}, LatLng{pin.x(), pin.y()});
        }
        if (!tracked && args.contains("--track")) {
            tracked = true;
            mapPage->_toggleISS();
        }
        if (tracked && !trackShown && args.contains("--ground-track") &&
            mapPage->selectedSatellite()) {
            trackShown = true;
            mapPage->toggleGroundTrack();
        }
    });
    poll.start(200);
    // What the window shows, with its dialogs and open popups where they stand.
    auto takeShot = [&] {
        QImage image(root.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        root.render(&p);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == &root || !w->isVisible())
                continue;
            if (qobject_cast<QDialog*>(w)) {
                const QPoint at = (root.rect().center() - w->rect().center());
                w->render(&p, at);
            } else if (qobject_cast<QMenu*>(w) || (w->windowFlags() & Qt::Popup) == Qt::Popup) {
                w->render(&p, w->mapToGlobal(QPoint(0, 0)) - root.mapToGlobal(QPoint(0, 0)));
            }
        }
        p.end();
        image.save(args[1]);
        if (!qsoImage.isEmpty() && !keepFile.files.isEmpty()) {
            QFile::remove(qsoImage);
            QFile::copy(keepFile.files.first(), qsoImage);
        }
        app.exit(0);
    };

    auto* passPage =
        dynamic_cast<PassPage*>(root.masterPage()->page(root.masterPage()->currentIndex()));
    const bool search = args.contains("--search");
    const bool menu = args.contains("--menu");
    const QString pressExport = argument("--press-export");
    const QString exportCopy = argument("--export-copy");
    int compass = -1;
    if (int i = args.indexOf("--compass"); i > 0 && i + 1 < args.size())
        compass = args[i + 1].toInt();
    // The real dialog still answers; only the shared files are noted on the way.
    struct NotingShare : ShareService {
        ShareService* real = nullptr;
        QStringList files;
        void share(const Request& request, QObject* context, Done done) override {
            files = request.files;
            real->share(request, context, std::move(done));
        }
    } noting;
    if (!pressExport.isEmpty()) {
        noting.real = ShareService::instance();
        ShareService::setInstance(&noting);
    }
    auto copyExport = [&] {
        if (!exportCopy.isEmpty() && !noting.files.isEmpty()) {
            QFile::remove(exportCopy);
            QFile::copy(noting.files.first(), exportCopy);
        }
    };
    auto shareDialogShown = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w) && w->isVisible())
                return true;
        return false;
    };
    int details = -1;
    if (int i = args.indexOf("--details"); i > 0 && i + 1 < args.size())
        details = args[i + 1].toInt();
    QString select;
    if (int i = args.indexOf("--select"); i > 0 && i + 1 < args.size())
        select = args[i + 1];
    if (!passPage || (!search && !menu && select.isEmpty())) {
        QTimer::singleShot(wait, takeShot);
        return app.exec();
    }

    // The pass pages: each step once the one before it has shown its effect.
    enum class Step { Select, Search, Searching, Details, Compass, Export, Exporting, Menu, Done };
    Step step = Step::Select;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        auto* home = dynamic_cast<HomePage*>(passPage);
        switch (step) {
        case Step::Select:
            if (!select.isEmpty() && home) {
                // The settings (and so the menu) may still be on their way.
                bool chosen = false;
                for (QAction* a : home->satelliteSelector()->satelliteMenu()->actions())
                    if (a->text() == select && a->isEnabled()) {
                        a->trigger();
                        chosen = true;
                        break;
                    }
                if (!chosen)
                    return;
            }
            step = search ? Step::Search : Step::Details;
            return;
        case Step::Search:
            passPage->pressSearch();
            step = Step::Searching;
            if (wait == 0 && pressExport.isEmpty()) {
                steps.stop();
                QTimer::singleShot(300, takeShot);
            }
            return;
        case Step::Searching:
            if (passPage->search()->isLoading())
                return;
            step = Step::Details;
            return;
        case Step::Details:
            if (details >= 0) {
                if (PassCard* card = passPage->resultsView()->showCard(details))
                    card->infoButton()->click();
            }
            step = Step::Compass;
            return;
        case Step::Compass:
            if (compass >= 0) {
                if (PassCard* card = passPage->resultsView()->showCard(compass))
                    card->compassButton()->click();
            }
            step = Step::Export;
            return;
        case Step::Export:
            if (pressExport == "csv")
                passPage->resultsView()->exportCsvButton()->click();
            else if (pressExport == "image")
                passPage->resultsView()->screenshotButton()->click();
            step = pressExport.isEmpty() ? Step::Menu : Step::Exporting;
            return;
        case Step::Exporting:
            if (wait == 0) {
                QProgressBar* bar = passPage->resultsView()->progressBar();
                if (!bar->isVisible())
                    return;
                steps.stop();
                QTimer::singleShot(300, takeShot);
                return;
            }
            if (!shareDialogShown())
                return;
            copyExport();
            step = Step::Menu;
            return;
        case Step::Menu:
            if (menu && home) {
                SatelliteSelector* selector = home->satelliteSelector();
                selector->satelliteMenu()->popup(
                    selector->mapToGlobal(QPoint(0, selector->height())));
            }
            step = Step::Done;
            return;
        case Step::Done:
            steps.stop();
            QTimer::singleShot(qMax(wait, 300), takeShot);
            return;
        }
    });
    QTimer::singleShot(400, [&] { steps.start(100); });
    return app.exec();
}
