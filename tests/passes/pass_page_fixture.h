#pragma once

// What the pass-page tests share: a memory store with a key, the fake alert scheduler as the
// application's, a local N2YO server, the fixed clock and Berlin time, and the page standing
// as the root of a navigator in its own window.

#include "app/catalogue/satellite_defaults.h"
#include "app/n2yo/n2yo_service.h"
#include "app/settings/preference_keys.h"
#include "app/settings/satellite_settings_notifier.h"
#include "passes/pass_card.h"
#include "passes/pass_page.h"
#include "passes/pass_results_view.h"
#include "passes/pass_search.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/preferences.h"
#include "platform/snack_bar.h"

#include "support/fake_alert_scheduler.h"
#include "support/fake_n2yo_server.h"
#include "support/local_zone.h"
#include "support/temp_store.h"

#include <QStackedWidget>
#include <QTest>

#include <memory>

namespace pages {

// 2025-03-01T12:00:30Z, 13:00:30 in Berlin; the form starts at 13:00 local for 6 hours.
constexpr qint64 kNowSecs = 1740830430;
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(kNowSecs, Qt::UTC);

using Reply = FakeN2YOServer::Reply;
using Pass = FakeN2YOServer::Pass;

inline Pass passAt(qint64 startUtc, double maxEl = 45.0, double startAz = 120.0,
                   double endAz = 240.0) {
    return Pass{startUtc, startUtc + 300, startUtc + 600, startAz, 180.0, endAz, maxEl};
}

inline QByteArray prefixOf(const QString& name) {
    return FakeN2YOServer::kRadioPassesPrefix +
           QByteArray::number(*SatelliteData::getNoradId(name)) + '/';
}

// A record as the client makes it, for putting on a page directly.
inline PassRecord recordOf(const QString& name, qint64 startUtc, double maxEl = 45.0) {
    nlohmann::ordered_json pass = {{"startAz", 120.0},         {"startUTC", startUtc},
                                   {"maxAz", 180.0},           {"maxEl", maxEl},
                                   {"maxUTC", startUtc + 300}, {"endAz", 240.0},
                                   {"endUTC", startUtc + 600}, {"duration", 600}};
    return N2YOService::transformN2YOPass(pass, name);
}

struct PageFixture {
    PageFixture() {
        Preferences::setInstance(&memory);
        AlertScheduler::setInstance(&scheduler);
        store.credentials()->values.insert(PrefKeys::n2yoApiKey, "KEY");
        Clock::setFixed(kNow);
        server.start();
        server.setDefaultReply(Reply::json(R"({"info": {"satid": 1}})"));
        memory.setString(PrefKeys::devN2yoBaseUrl, server.baseUrl());
    }
    ~PageFixture() {
        page.reset();
        navigator.reset();
        host.reset();
        AlertScheduler::setInstance(nullptr);
        Preferences::setInstance(nullptr);
        Clock::reset();
    }

    // Builds the page as the navigator's root in a shown window.
    template <typename Page> Page* show() {
        host = std::make_unique<QStackedWidget>();
        auto* p = new Page;
        page.reset(p);
        host->addWidget(p);
        navigator = std::make_unique<Navigator>(host.get(), p);
        host->resize(1000, 780);
        host->show();
        QTest::qWait(1); // the first frame's work
        return p;
    }

    void enableOnly(const QStringList& names) {
        for (const QString& name : supportedSatellites)
            memory.setBool(PrefKeys::satPrefix + name, names.contains(name));
    }
    void settingsSaved() { SatelliteSettingsNotifier::_instance()->notifyListeners(); }

    void serve(const QString& name, const QList<Pass>& passes, int delayMs = 0) {
        server.setHandler(prefixOf(name), [=](const FakeN2YOServer::Request&) {
            return Reply::json(FakeN2YOServer::radioPassesBody(*SatelliteData::getNoradId(name),
                                                               name, passes))
                .delayed(delayMs);
        });
    }

    QString snackText() const {
        SnackBar* bar = SnackBar::current(page.get());
        return bar ? bar->text() : QString();
    }

    LocalZone zone{"Europe/Berlin"};
    TempStore store;
    Preferences memory{QString()};
    FakeAlertScheduler scheduler;
    FakeN2YOServer server;
    std::unique_ptr<QStackedWidget> host;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<PassPage> page;
};

} // namespace pages
