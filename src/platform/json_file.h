#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The one way stored files (preferences, the alert queue, the QSO log) reach the disk: written
// atomically (a temporary file renamed over the old one) with mode 0600, and an undecodable file
// set aside under a name of its own instead of being overwritten by the next write. The caller
// chooses the document format; this layer only moves bytes and keeps them safe.
namespace JsonFile {

struct ReadResult {
    enum class Status {
        Missing,    // no file: a first run
        Loaded,     // `bytes` hold a document the caller's check accepted
        Unreadable, // the file exists but could not be opened or read; it is left where it is
        SetAside,   // the caller's check refused the bytes; the file now lives at `setAsidePath`
    };
    Status status = Status::Missing;
    QByteArray bytes;
    QString setAsidePath;
    QString error; // for Unreadable, and for SetAside when the rename itself failed
};

// Reads `path`. `decodes` tells whether the bytes are a document the caller can read; when it
// says no, the file is renamed to a fresh set-aside name (never over an earlier set-aside copy).
ReadResult read(const QString& path, const std::function<bool(const QByteArray&)>& decodes);

// Writes `bytes` to `path` atomically with mode 0600, creating the folder when missing. Answers
// an empty text on success and the reason otherwise; the old file is then untouched.
QString write(const QString& path, const QByteArray& bytes);

// Renames `path` to the first free name of "<path>.corrupt", "<path>.corrupt.1", ... and answers
// that name; an empty text when the rename failed.
QString setAside(const QString& path);

// The same with names of the caller's own: the first of candidate(0), candidate(1), ... that
// names neither a file nor a link. The rename never replaces a file.
QString setAside(const QString& path, const std::function<QString(int)>& candidate);

} // namespace JsonFile
