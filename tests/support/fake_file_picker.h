#pragma once

#include "platform/file_picker.h"

#include <QList>
#include <QPointer>
#include <QTimer>

// A file picker that answers as scripted: each request is recorded and answered with `answer`
// (nothing: the user cancelled) on a later turn of the event loop.
class FakeFilePicker : public FilePicker {
public:
    FakeFilePicker() { FilePicker::setInstance(this); }
    ~FakeFilePicker() override { FilePicker::setInstance(nullptr); }

    void pickExistingFile(const Request& request, QWidget*, QObject* context, Done done) override {
        requests << request;
        QPointer<QObject> guard(context);
        const std::optional<QString> path = answer;
        QTimer::singleShot(0, [guard, done, path] {
            if (guard)
                done(path);
        });
    }

    std::optional<QString> answer;
    QList<Request> requests;
};
