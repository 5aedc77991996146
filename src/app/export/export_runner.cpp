/*
 * Runs one export to the end as a QObject parented to the application, so the run can outlive its
 * page. start() creates the runner and calls run(), which gathers the texts and, possibly after a
 * settle wait, lets writeNext() write the files in order into the temporary folder. afterWriting()
 * then hands the paths to ShareService, and onShared() acts on the answer. fail() and finish() end
 * the run. All runs share the scheduler, the run counter and the map of which run last wrote each
 * path.
 */
#include "app/export/export_runner.h"

#include "app/export/export_logging.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/safe_file_name.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTimer>

#include <memory>

namespace {

ExportRunner::Scheduler& scheduler() {
    static ExportRunner::Scheduler s;
    return s;
}

// Starts at 1, and each runner takes the next number as the id that lastWriters records.
quint64 nextRunId() {
    static quint64 id = 0;
    return ++id;
}

// Which run last wrote each path. Two runs can write one name (two exports within a second, or
// a fixed name): the earlier run's deletion must not take the later run's file from under its
// share dialog.
QHash<QString, quint64>& lastWriters() {
    static QHash<QString, quint64> writers;
    return writers;
}

// Deletes only when run was the path's last writer. The map entry goes first, so a second call
// does nothing. Example: run 3 writes P, then run 4 writes P; run 3's delayed deletion finds 4 and
// returns, and run 4's file stays.
void deleteIfOwn(const QString& path, quint64 run) {
    auto& writers = lastWriters();
    const auto it = writers.constFind(path);
    if (it == writers.cend() || it.value() != run)
        return;
    writers.erase(it);
    if (QFile::exists(path) && !QFile::remove(path))
        qCDebug(lcExport) << "export: could not delete" << QFileInfo(path).fileName();
}

// The file system's failures in the words the exports' message lists look for.
QString fileErrorText(const QFileDevice& file) {
    // Checks the error code first, then the message. "ermission denied" matches the message with
    // either capital letter.
    const QString detail = file.errorString();
    if (file.error() == QFileDevice::PermissionsError ||
        detail.contains(QLatin1String("ermission denied")))
        return QStringLiteral("permission denied (") + detail + QLatin1Char(')');
    if (file.error() == QFileDevice::ResourceError ||
        detail.contains(QLatin1String("No space left")))
        return QStringLiteral("no space left on the storage (") + detail + QLatin1Char(')');
    return QStringLiteral("file_creation (") + detail + QLatin1Char(')');
}

} // namespace

void ExportRunner::setScheduler(Scheduler s) {
    scheduler() = std::move(s);
}

// Without a test scheduler, the timer hangs on the application, not on a page or runner, so the
// wait survives both.
void ExportRunner::later(int ms, std::function<void()> then) {
    if (scheduler())
        scheduler()(ms, std::move(then));
    else
        QTimer::singleShot(ms, QCoreApplication::instance(), std::move(then));
}

// finished() is never emitted before start() returns, because every branch of run() reaches
// finish() through a queued or delayed call. Callers can therefore still connect to the returned
// runner.
ExportRunner* ExportRunner::start(QWidget* page, Parameters parameters, ShowMessage showMessage) {
    auto* runner = new ExportRunner(page, std::move(parameters), std::move(showMessage));
    runner->run();
    return runner;
}

ExportRunner::ExportRunner(QWidget* page, Parameters parameters, ShowMessage showMessage)
    : QObject(QCoreApplication::instance()), m_page(page), m_parameters(std::move(parameters)),
      m_showMessage(std::move(showMessage)), m_id(nextRunId()) {}

void ExportRunner::show(const QString& message) const {
    if (!pageGone() && m_showMessage && !message.isEmpty())
        m_showMessage(message);
}

void ExportRunner::finish() {
    emit finished();
    deleteLater();
}

void ExportRunner::run() {
    if (m_parameters.empty || m_parameters.files.isEmpty()) {
        show(m_parameters.emptyMessage);
        // Answered after start() has returned, like every other ending.
        QTimer::singleShot(0, this, &ExportRunner::finish);
        return;
    }
    // Texts first: a CSV or JSON text is built before its file is named.
    for (const File& file : m_parameters.files)
        m_texts << (file.text ? file.text() : QByteArray());
    if (m_parameters.settleDelayMs > 0) {
        QPointer<ExportRunner> self(this);
        later(m_parameters.settleDelayMs, [self] {
            if (!self)
                return;
            if (self->pageGone())
                return self->finish();
            self->writeContent();
        });
        return;
    }
    QTimer::singleShot(0, this, &ExportRunner::writeContent);
}

void ExportRunner::writeContent() {
    if (pageGone())
        return finish();
    writeNext(0);
}

// The commit step calls writeNext(index + 1), so files are written strictly in list order, and the
// index past the last file leads to afterWriting().
void ExportRunner::writeNext(int index) {
    if (index == m_parameters.files.size())
        return afterWriting();
    const QString folder = AppPaths::tempFolder();
    if (folder.isEmpty())
        return fail(noTempFolderError);
    const File& spec = m_parameters.files.at(index);
    const QString path = SafeFileName::pathInFolder(folder, spec.name(Clock::now()));
    if (path.isEmpty())
        return fail(QStringLiteral("file_creation (the file name cannot be used)"));

    // QSaveFile puts the file under its name only on commit(), so a failed write leaves no partial
    // file there. The shared_ptr keeps the file object alive until an asynchronous writer answers.
    auto file = std::make_shared<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return fail(fileErrorText(*file));
    auto commit = [this, file, path, index](const QString& error) {
        if (!error.isEmpty()) {
            file->cancelWriting();
            return fail(error);
        }
        if (!file->commit())
            return fail(fileErrorText(*file));
        // The path is recorded only after a successful commit. It joins m_paths before the verify
        // check, so fail() can still delete a file that fails the check.
        lastWriters().insert(path, m_id);
        m_paths << path;
        if (m_parameters.verify) {
            const QFileInfo written(path);
            if (!written.exists() || written.size() <= 0)
                return fail(QStringLiteral("file_creation"));
        }
        writeNext(index + 1);
    };
    if (spec.writer) {
        QPointer<ExportRunner> self(this);
        spec.writer(file.get(), this, [self, commit](const QString& error) {
            if (self)
                commit(error);
        });
        return;
    }
    const QByteArray& text = m_texts.at(index);
    if (file->write(text) != text.size())
        return fail(fileErrorText(*file));
    commit(QString());
}

void ExportRunner::afterWriting() {
    if (pageGone()) {
        if (m_parameters.verify)
            deleteFilesNow();
        return finish();
    }
    ShareService::Request request;
    request.files = m_paths;
    request.text = m_parameters.shareText;
    request.subject = m_parameters.subject;
    QWidget* page = m_page.data();
    request.window = page->window();
    // Example: a page at (10, 40) in its window, 300 by 200 in size, gives QRect(10, 40, 300,
    // 200). A page of empty size gets no anchor.
    if (m_parameters.anchor && m_parameters.anchorAtStart)
        request.anchor = m_parameters.anchorAtStart;
    else if (m_parameters.anchor && !page->size().isEmpty())
        request.anchor = QRect(page->mapTo(page->window(), QPoint(0, 0)), page->size());
    ShareService* service = ShareService::instance();
    if (!service)
        return onShared(ShareService::Outcome::Unavailable, QString());
    service->share(request, this, [this](ShareService::Outcome outcome, const QString& error) {
        onShared(outcome, error);
    });
}

void ExportRunner::onShared(ShareService::Outcome outcome, const QString& error) {
    if (!error.isEmpty())
        return fail(error);
    // Gone while the dialog was open: the files stay for the sweep.
    if (pageGone())
        return finish();
    switch (outcome) {
    case ShareService::Outcome::Succeeded:
        show(m_parameters.successMessage);
        // The delayed deletion gives the receiving program kDeletionDelayMs, 15 seconds, to read
        // the files.
        if (m_parameters.deleteAtOnceOnSuccess)
            deleteFilesNow();
        else
            deleteFilesLater();
        break;
    case ShareService::Outcome::Dismissed:
        deleteFilesNow();
        show(m_parameters.dismissedMessage);
        break;
    case ShareService::Outcome::Unavailable:
        if (m_parameters.unavailableMessage && !m_paths.isEmpty())
            show(m_parameters.unavailableMessage(m_paths.first()));
        break;
    }
    finish();
}

void ExportRunner::fail(const QString& error) {
    qCDebug(lcExport) << "export failed:" << error;
    if (m_parameters.deleteOnFailure)
        deleteFilesNow();
    if (!pageGone()) {
        // afterFailure runs before the message, and neither runs once the page is gone.
        if (m_parameters.afterFailure)
            m_parameters.afterFailure();
        show(m_parameters.failureMessage ? m_parameters.failureMessage(error) : error);
    }
    finish();
}

void ExportRunner::deleteFilesNow() const {
    for (const QString& path : m_paths)
        deleteIfOwn(path, m_id);
}

// Copies the paths and id rather than using the runner, because finish() deletes the runner soon
// after this call.
void ExportRunner::deleteFilesLater() const {
    const QStringList paths = m_paths;
    const quint64 run = m_id;
    later(kDeletionDelayMs, [paths, run] {
        for (const QString& path : paths)
            deleteIfOwn(path, run);
    });
}

// Example: for "file_creation (the file name cannot be used)" with keys "permission denied" then
// "file_creation", the second key's message answers. Because the first contained key wins, an
// earlier, broader key hides later ones.
QString ExportRunner::failureMessage(const QString& errorText, const FailureTable& table,
                                     const QString& fallback) {
    for (const auto& [key, message] : table)
        if (errorText.contains(key))
            return message;
    return fallback;
}
