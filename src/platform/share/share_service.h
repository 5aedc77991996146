#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The desktop's share facility for exported files: a small dialog near the exporting page that
// saves a copy, opens the file or hands it to the mail composer. One instance serves the
// application; tests put a scripted one in its place.
class ShareService {
public:
    // Named so that X11's macros (Success, None) cannot clash with them.
    enum class Outcome { Succeeded, Dismissed, Unavailable };

    struct Request {
        QStringList files; // one or two, full paths
        QString text;
        QString subject;             // empty: none
        std::optional<QRect> anchor; // the page's box in window coordinates
        QWidget* window = nullptr;   // where the dialog opens; nullptr: the active window
    };

    // `error` is empty unless the share itself failed (then `outcome` means nothing).
    using Done = std::function<void(Outcome outcome, const QString& error)>;

    virtual ~ShareService() = default;
    // Answers once, later, on the event loop; not at all once `context` is gone.
    virtual void share(const Request& request, QObject* context, Done done) = 0;

    // The application's service (the dialog), or the one a test installed.
    static ShareService* instance();
    // Test seam: replaces the application's service (the caller keeps ownership); nullptr puts
    // the dialog back.
    static void setInstance(ShareService* service);
};
