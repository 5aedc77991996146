#pragma once

#include "platform/location_provider.h"

#include <QTimer>

#include <optional>

// A scripted device position, installed as the application's provider while it exists. It
// answers each request after `delayMs` with `fix`, or with a failure when there is none; a
// silent one lets every request run into its time-out.
class FakeLocationProvider : public LocationProvider {

public:
    explicit FakeLocationProvider(std::optional<LocationFix> fix = LocationFix{51.5, -0.1275, 35})
        : fix(fix) {
        LocationProvider::setInstance(this);
    }
    ~FakeLocationProvider() override { LocationProvider::setInstance(nullptr); }

    bool enabled = true;
    Permission permission = Permission::Granted;
    Permission requestAnswer = Permission::Denied; // what asking for the permission answers
    std::optional<LocationFix> fix;
    int delayMs = 0;
    bool silent = false;
    int requests = 0;
    int permissionRequests = 0;

    bool isLocationServiceEnabled() override { return enabled; }
    Permission checkPermission() override { return permission; }
    Permission requestPermission() override {
        ++permissionRequests;
        return requestAnswer;
    }
    void getCurrentPosition(int timeoutMs, QObject* context, PositionCallback done) override {
        ++requests;
        const std::optional<LocationFix> answer = silent ? std::nullopt : fix;
        const int after = silent ? timeoutMs : delayMs;
        QTimer::singleShot(after, context ? context : this, [answer, done] {
            done(answer, answer ? QString() : QStringLiteral("no fix"));
        });
    }
};
