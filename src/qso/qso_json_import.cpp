/*
 * Reads a chosen file, checks that it is small UTF-8 JSON holding an array, and turns each element
 * into a QsoRecord through checkElement. checkElement rewrites the date into eight digits and the
 * time into colon form, and then QsoRecord::fromJson decides whether the record is accepted.
 * importFile runs its steps in a fixed order: presence, a guarded read, UTF-8, parse, a non-empty
 * array, then a check of each element. It stops at the first step that fails and returns a
 * message. The valid records go to the storage manager in one call, and its count of added
 * records, with the invalid and duplicate counts, is worded into the Result.
 */
#include "qso/qso_json_import.h"

#include "qso/qso_log_codec.h"
#include "qso/qso_logging.h"
#include "qso/qso_storage_manager.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Prefix for failures that carry a reason from the reader or the storage; the other refusals are
// whole sentences of their own.
const QString kFailed = QStringLiteral("Failed to import QSOs: ");

// Only the ten ASCII digits count, so a form check never lets digits of other scripts into the
// rebuilt date or time.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// `text` has the form of `pattern`, where "9" stands for one ASCII digit and any other
// character for itself.
bool hasForm(QStringView text, QLatin1StringView pattern) {
    // A length mismatch fails at once, which also keeps the loop's index inside both views.
    // Example: "2024-01-05" against "9999-99-99" passes, while "2024-1-05" is one character short
    // and fails.
    if (text.size() != pattern.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The pattern is Latin-1, so toLatin1 gives its character exactly.
        const char p = pattern.at(i).toLatin1();
        if (p == '9' ? !isDigit(text[i]) : text[i] != QLatin1Char(p))
            return false;
    }
    return true;
}

// An empty error means that bytes holds the whole file, which may be empty; on any error the bytes
// are cleared.
struct FileRead {
    QByteArray bytes;
    QString error; // the text after "Failed to import QSOs: "
};

// Opens without blocking (a FIFO put in place after a check would hang the window), then checks
// the open file itself: only a regular file of at most kMaxFileSize bytes is read.
FileRead readImportFile(const QString& path) {
    // O_NONBLOCK lets open return instead of waiting for a writer on a FIFO, and O_CLOEXEC keeps
    // the descriptor out of child processes; encodeName gives the path in the file system's
    // encoding.
    FileRead result;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // The system's reason for the failed open, taken from errno right away, before another
        // call can change it.
        result.error = QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    struct stat st {};
    // fstat on the open descriptor checks the very file that was opened, not whatever the path
    // names now; directories, FIFOs and devices are refused here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result.error = QStringLiteral("not a regular file");
        return result;
    }
    // The size is refused before any read, so an oversized file costs no memory.
    if (st.st_size > QsoJsonImport::kMaxFileSize) {
        ::close(fd);
        result.error = QStringLiteral("the file is larger than 64 MiB");
        return result;
    }
    QFile file;
    // On success QFile owns the descriptor and closes it when destroyed (AutoCloseHandle), so only
    // this failure path closes it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.error = file.errorString();
        return result;
    }
    // One byte more than allowed tells a file that grew since the check.
    result.bytes = file.read(QsoJsonImport::kMaxFileSize + 1);
    // A read error clears the bytes, so the caller never parses a partial file.
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        result.bytes.clear();
    } else if (result.bytes.size() > QsoJsonImport::kMaxFileSize) {
        // Example: a file that passed fstat but has since grown past the limit returns
        // kMaxFileSize + 1 bytes and is refused here.
        result.error = QStringLiteral("the file is larger than 64 MiB");
        result.bytes.clear();
    }
    return result;
}

// A count of 1 gives no suffix and 2 or more gives "s", as in "1 QSO" and "3 QSOs".
QString plural(qsizetype count) {
    return count >= 2 ? QStringLiteral("s") : QString();
}

} // namespace

// An element is accepted only when it is an object, its four required keys are present, its date
// and time match one of the forms below, and fromJson accepts the result.
std::optional<QsoRecord> QsoJsonImport::checkElement(const QJsonValue& element) {
    if (!element.isObject())
        return std::nullopt;
    // A copy, so the normalised date and time can be written back without touching the parsed
    // document.
    QJsonObject object = element.toObject();
    // Any of the four keys whose text form is blank after trimming rejects the element.
    for (const char* key : {"callsign", "satellite", "qsoDate", "timeOn"})
        if (QsoRecord::textForm(object.value(QLatin1StringView(key))).trimmed().isEmpty())
            return std::nullopt;

    const QString date = QsoRecord::textForm(object.value(QLatin1StringView("qsoDate"))).trimmed();
    // Example: "05/01/2024" takes mid(6,4), then mid(3,2), then mid(0,2) and becomes "20240105";
    // "2024-01-05" loses its dashes and gives the same text.
    if (hasForm(date, QLatin1StringView("99999999"))) {
        // Left as it stands in the file, also when that is a number (which fromJson refuses).
    } else if (hasForm(date, QLatin1StringView("9999-99-99"))) {
        object.insert(QLatin1StringView("qsoDate"), QString(date).remove(u'-'));
    } else if (hasForm(date, QLatin1StringView("99/99/9999"))) {
        object.insert(QLatin1StringView("qsoDate"),
                      date.mid(6, 4) + date.mid(3, 2) + date.mid(0, 2));
    } else {
        return std::nullopt;
    }

    const QString time = QsoRecord::textForm(object.value(QLatin1StringView("timeOn"))).trimmed();
    // Only the shape is checked here, not whether the numbers make a real time. Example: "143000"
    // becomes "14:30:00", "1430" becomes "14:30", and "14.30" becomes "14:30".
    if (hasForm(time, QLatin1StringView("99:99:99")) || hasForm(time, QLatin1StringView("99:99"))) {
        // Left as it stands.
    } else if (hasForm(time, QLatin1StringView("99.99"))) {
        object.insert(QLatin1StringView("timeOn"), QString(time).replace(u'.', u':'));
    } else if (hasForm(time, QLatin1StringView("999999"))) {
        object.insert(QLatin1StringView("timeOn"),
                      time.mid(0, 2) + u':' + time.mid(2, 2) + u':' + time.mid(4, 2));
    } else if (hasForm(time, QLatin1StringView("9999"))) {
        object.insert(QLatin1StringView("timeOn"), time.mid(0, 2) + u':' + time.mid(2, 2));
    } else {
        return std::nullopt;
    }

    // fromJson throws QsoRecordError on a record it refuses; the exception is caught so that one
    // bad element is counted as invalid instead of ending the import.
    try {
        return QsoRecord::fromJson(object);
    } catch (const QsoRecordError&) {
        return std::nullopt;
    }
}

QsoJsonImport::Result QsoJsonImport::importFile(const std::optional<QString>& path,
                                                QsoStorageManager& storage) {
    Result result;
    // A cancelled dialog yields an empty message, and the caller then shows nothing.
    if (!path || path->isEmpty())
        return result;
    const QFileInfo info(*path);
    // A separate check gives a plain message for a missing file; readImportFile still reports a
    // file that disappears after this check.
    if (!info.exists()) {
        result.message = QStringLiteral("File not found");
        return result;
    }
    const FileRead read = readImportFile(*path);
    if (!read.error.isEmpty()) {
        // The log gets the path; the user gets only the reason.
        qCWarning(lcQso) << "Import of" << *path << "failed:" << read.error;
        result.message = kFailed + read.error;
        return result;
    }
    if (!QsoLogCodec::isValidUtf8(read.bytes)) {
        result.message = kFailed + QStringLiteral("the file is not UTF-8 text");
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(read.bytes, &parseError);
    // The top level must be an array; a valid JSON object is refused with the same message as
    // broken JSON.
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        result.message = QStringLiteral("Invalid JSON file format");
        return result;
    }
    const QJsonArray array = document.array();
    if (array.isEmpty()) {
        result.message = QStringLiteral("No QSOs found in the file");
        return result;
    }
    QList<QsoRecord> kept;
    int invalid = 0;
    // Each element is judged on its own: valid ones are kept in file order, and the others only
    // raise the invalid count.
    for (const QJsonValue element : array) {
        if (auto record = checkElement(element))
            kept.append(std::move(*record));
        else
            ++invalid;
    }
    if (kept.isEmpty()) {
        // Example: a file of three elements, none valid, gives "All 3 QSOs failed validation".
        result.message = QStringLiteral("All %1 QSOs failed validation").arg(invalid);
        return result;
    }
    const QsoImportResult imported = storage.importQsos(kept);
    // Copied before the error check, so the caller can point to a moved log even when the merge
    // itself failed.
    result.setAsidePath = imported.setAsidePath;
    if (!imported.error.isEmpty()) {
        result.message = kFailed + imported.error;
        return result;
    }
    const qsizetype keptCount = kept.size();
    // With nothing added, every kept record is worded as a duplicate. Example: 5 elements with 2
    // invalid give "No new QSOs imported (2 invalid) (3 duplicates)".
    if (imported.added == 0) {
        result.message = QStringLiteral("No new QSOs imported");
        if (invalid > 0)
            result.message += QStringLiteral(" (%1 invalid)").arg(invalid);
        result.message += QStringLiteral(" (%1 duplicate%2)").arg(keptCount).arg(plural(keptCount));
        return result;
    }
    // Example: 10 elements, 1 invalid, 9 kept and 7 added give "7 QSOs imported successfully (1
    // skipped) (2 duplicates ignored)".
    result.added = true;
    result.message = QStringLiteral("%1 QSO%2 imported successfully")
                         .arg(imported.added)
                         .arg(plural(imported.added));
    if (invalid > 0)
        result.message += QStringLiteral(" (%1 skipped)").arg(invalid);
    const qsizetype ignored = keptCount - imported.added;
    if (ignored > 0)
        result.message +=
            QStringLiteral(" (%1 duplicate%2 ignored)").arg(ignored).arg(plural(ignored));
    return result;
}
