#pragma once

#include <QUrl>

// Opens web pages, mailto links and local files with the desktop's handler. "Can it be opened"
// means a handler is registered for the link's scheme or the file's type.
class UriLauncher {
public:
    virtual ~UriLauncher() = default;
    virtual bool canLaunch(const QUrl& url);
    virtual bool launch(const QUrl& url);

    static UriLauncher* instance();
    // Test seam: replaces the application's launcher (the caller keeps ownership).
    static void setInstance(UriLauncher* launcher);
};
