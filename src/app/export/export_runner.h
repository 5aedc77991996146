#pragma once

#include "platform/share/share_service.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

// The one export-and-share procedure behind every export: check the list, build or stream the
// content into files of the private temporary folder, hand them to the share facility and act
// on its answer. Each export gives its values in Parameters; the run owns itself, so the page
// stays usable and may even be closed meanwhile. At each wait the run looks whether the page is
// still there and stops silently when it is not.
class ExportRunner : public QObject {
    Q_OBJECT
public:
    // Streams a file's content into `file` (opened for writing) and answers with an error text,
    // empty on success; used for images, whose capture takes several turns of the event loop.
    // `done` must not be called once `context` is gone.
    using Done = std::function<void(const QString& error)>;
    using Writer = std::function<void(QIODevice* file, QObject* context, Done done)>;

    struct File {
        // The name for the local present time of the export (taken when the file is opened).
        std::function<QString(const QDateTime& now)> name;
        // Text content: built before any file name. Leave empty when a writer streams it.
        std::function<QByteArray()> text;
        Writer writer;
    };

    struct Parameters {
        bool empty = false; // the empty check's answer
        QString emptyMessage;
        QList<File> files;
        int settleDelayMs = 0; // before the content, for images
        bool verify = true;    // the file must exist with a length above 0 after writing
        QString shareText;
        QString subject;
        bool anchor = true;
        // Set: the page's box as the caller read it at the start of the run, used in place of
        // the box the page has when the files are shared.
        std::optional<QRect> anchorAtStart;
        QString successMessage;
        bool deleteAtOnceOnSuccess = false;
        QString dismissedMessage;
        // The message with a file's full path; none: sharing unavailable shows nothing.
        std::function<QString(const QString& path)> unavailableMessage;
        // The message of an error's text (the substring list or the prefix of the export).
        std::function<QString(const QString& error)> failureMessage;
        bool deleteOnFailure = true;
        // Told while the page is there: the redraw after a failure, for instance.
        std::function<void()> afterFailure;
    };

    using ShowMessage = std::function<void(const QString& message)>;

    // Starts a run for `page`; messages go to `showMessage`, and only while the page is there.
    // Answers the run (it deletes itself when it ends).
    static ExportRunner* start(QWidget* page, Parameters parameters, ShowMessage showMessage);

    // An export's failure text: the message of the first key its error text contains, else
    // `fallback`. Each export has its own table, in the order its keys are checked.
    using FailureTable = QList<std::pair<QString, QString>>;
    static QString failureMessage(const QString& errorText, const FailureTable& table,
                                  const QString& fallback);

    // How long a shared file stays before it is deleted, so the receiving program can read it.
    static constexpr int kDeletionDelayMs = 15000;
    static inline const QString noTempFolderError =
        QStringLiteral("file_creation (the private temporary folder cannot be used)");

    // Test seam: how the runs wait (the settle delay and the delayed deletion). The function
    // gets the delay and what to run after it; an empty function restores QTimer::singleShot on
    // the application. The delayed deletion belongs to no page and runs whatever happens to it.
    using Scheduler = std::function<void(int ms, std::function<void()> then)>;
    static void setScheduler(Scheduler scheduler);

    // The paths a run wrote; filled as the files are written.
    QStringList paths() const { return m_paths; }

signals:
    // The run has ended, however it ended.
    void finished();

private:
    ExportRunner(QWidget* page, Parameters parameters, ShowMessage showMessage);

    bool pageGone() const { return m_page.isNull(); }
    void run();
    void writeContent();
    void writeNext(int index);
    void afterWriting();
    void onShared(ShareService::Outcome outcome, const QString& error);
    void fail(const QString& error);
    void finish();
    void show(const QString& message) const;
    void deleteFilesNow() const;
    void deleteFilesLater() const;

    static void later(int ms, std::function<void()> then);

    QPointer<QWidget> m_page;
    Parameters m_parameters;
    ShowMessage m_showMessage;
    quint64 m_id;
    QList<QByteArray> m_texts;
    QStringList m_paths;
};
