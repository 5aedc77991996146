#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The desktop's open-file dialog for one existing file. The caller gives the title and the name
// filter and hears back one path, or nothing when the user cancelled. Tests put a scripted picker
// in place of the dialog.
class FilePicker {
public:
    struct Request {
        QString title;
        QString nameFilter; // for example "*.json"
    };

    using Done = std::function<void(const std::optional<QString>& path)>;

    virtual ~FilePicker() = default;
    // Answers once, later, on the event loop; not at all once `context` is gone. `parent` is the
    // widget the dialog opens over (its window).
    virtual void pickExistingFile(const Request& request, QWidget* parent, QObject* context,
                                  Done done) = 0;

    // The application's picker (the file dialog), or the one a test installed.
    static FilePicker* instance();
    // Test seam: replaces the application's picker (the caller keeps ownership); nullptr puts
    // the dialog back.
    static void setInstance(FilePicker* picker);
};

// The file dialog, opened through the Navigator so that the pages under it know they are
// covered.
class DialogFilePicker : public FilePicker {
public:
    void pickExistingFile(const Request& request, QWidget* parent, QObject* context,
                          Done done) override;
};
