#pragma once

#include <QUrl>

#include <functional>

class QObject;

// Opens web pages, mailto links and local files with the desktop's handler. "Can it be opened"
// means a handler is registered for the link's scheme or the file's type.
class UriLauncher {
public:
    using Answer = std::function<void(bool canOpen)>;

    virtual ~UriLauncher() = default;
    // Asks without holding up the event loop: `done` runs later, on the loop, and not at all
    // once `context` is gone (a null context gets no answer).
    virtual void canLaunchAsync(const QUrl& url, QObject* context, Answer done);
    // The same question answered at once; it waits for the desktop's tools (up to seconds when
    // they hang), so views ask canLaunchAsync.
    virtual bool canLaunch(const QUrl& url);
    virtual bool launch(const QUrl& url);

    static UriLauncher* instance();
    // Test seam: replaces the application's launcher (the caller keeps ownership).
    static void setInstance(UriLauncher* launcher);

    // How long one query of the desktop's tools may take before it counts as "no handler".
    static constexpr int kQueryTimeoutMs = 3000;
};
