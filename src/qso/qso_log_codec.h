#pragma once

#include "qso/qso_record.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The bytes of the QSO log and back, without a general JSON document in between: a log of
// 100,000 contacts is read in a fraction of the time QJsonDocument takes, and written in the
// exact form every reader of the log expects (a compact array of objects with the thirteen keys
// in file order, every value a string, UTF-8 without a BOM).
class QsoLogCodec {
public:
    // The records in file order, as QsoRecord::fromJson would make them from a decoded
    // document; nothing (and the reason in `error`) when the bytes are not valid UTF-8 JSON, not
    // an array, hold an element that is not an object or a text key with a value that is
    // neither a string nor null. Keys other than the thirteen are skipped whatever they hold.
    static std::optional<QList<QsoRecord>> decode(const QByteArray& bytes, QString* error);
    static QByteArray encode(const QList<QsoRecord>& records);
    // Strict UTF-8: no overlong forms, no encoded surrogates, nothing above U+10FFFF.
    static bool isValidUtf8(const QByteArray& bytes);
};
