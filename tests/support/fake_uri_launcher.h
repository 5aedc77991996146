#pragma once

#include "platform/uri_launcher.h"

#include <QList>
#include <QPointer>
#include <QTimer>

// Records what would have been opened; answers "can it be opened" and "opened" as told. The
// asynchronous question is answered on the next turn of the event loop, as the real one is.
class FakeUriLauncher : public UriLauncher {
public:
    FakeUriLauncher() { UriLauncher::setInstance(this); }
    ~FakeUriLauncher() override { UriLauncher::setInstance(nullptr); }

    void canLaunchAsync(const QUrl& url, QObject* context, Answer done) override {
        asked << url;
        const bool answer = canOpen;
        QPointer<QObject> guard(context);
        QTimer::singleShot(0, [guard, done, answer] {
            if (guard)
                done(answer);
        });
    }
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
