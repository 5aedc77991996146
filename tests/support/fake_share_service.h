#pragma once

#include "platform/share/share_service.h"

#include <QFile>
#include <QList>
#include <QPointer>
#include <QTimer>

// A share facility that answers as scripted: each share is recorded (with the files' contents
// as they were when it was asked) and answered with `outcome` and `error` on a later turn of the
// event loop, or held until answer() when `hold` is set.
class FakeShareService : public ShareService {
public:
    FakeShareService() { ShareService::setInstance(this); }
    ~FakeShareService() override { ShareService::setInstance(nullptr); }

    struct Call {
        Request request;
        QList<QByteArray> contents;
    };

    void share(const Request& request, QObject* context, Done done) override {
        Call call{request, {}};
        for (const QString& path : request.files) {
            QFile file(path);
            call.contents << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        calls << call;
        QPointer<QObject> guard(context);
        m_pending << Pending{guard, std::move(done)};
        if (!hold)
            QTimer::singleShot(0, [this] { answer(); });
    }

    // Answers the oldest share that waits, with the scripted outcome.
    void answer() { answer(outcome, error); }
    void answer(Outcome answerWith, const QString& errorText) {
        if (m_pending.isEmpty())
            return;
        Pending p = m_pending.takeFirst();
        if (p.context)
            p.done(answerWith, errorText);
    }
    int waiting() const { return int(m_pending.size()); }

    Outcome outcome = Outcome::Succeeded;
    QString error;
    bool hold = false;
    QList<Call> calls;

private:
    struct Pending {
        QPointer<QObject> context;
        Done done;
    };
    QList<Pending> m_pending;
};
