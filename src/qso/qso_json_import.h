#pragma once

#include "qso/qso_record.h"

#include <QJsonValue>
#include <QString>

#include <optional>

class QsoStorageManager;

// Merging a chosen JSON file into the QSO log: reads it, checks and normalises each contact,
// hands the valid ones to QsoStorageManager::importQsos and words the outcome as the list
// page's message. The file dialog and the page belong to the caller.
class QsoJsonImport {
public:
    struct Result {
        QString message;      // empty when nothing was chosen (the dialog was cancelled)
        bool added = false;   // records were added: the list reloads
        QString setAsidePath; // an unreadable log was moved here before the merge was written
    };

    // Largest file read; a bigger one is refused before a byte of it is read.
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

    // `path` as the dialog answered it; nothing or an empty text for a cancelled dialog.
    static Result importFile(const std::optional<QString>& path, QsoStorageManager& storage);

    // One element of the file as a record: the date and time normalised, the rest as it stands;
    // nothing when the element is invalid.
    static std::optional<QsoRecord> checkElement(const QJsonValue& element);
};
