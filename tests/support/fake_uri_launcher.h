#pragma once

#include "platform/uri_launcher.h"

#include <QList>

// Records what would have been opened; answers "can it be opened" and "opened" as told.
class FakeUriLauncher : public UriLauncher {
public:
    FakeUriLauncher() { UriLauncher::setInstance(this); }
    ~FakeUriLauncher() override { UriLauncher::setInstance(nullptr); }

    bool canLaunch(const QUrl& url) override {
        asked << url;
        return canOpen;
    }
    bool launch(const QUrl& url) override {
        launched << url;
        return opens;
    }

    bool canOpen = true;
    bool opens = true;
    QList<QUrl> asked;
    QList<QUrl> launched;
};
