/*
 * Turns names from outside into single path components, and joins a name to a folder only when the
 * result stays directly inside that folder. safeFileComponent walks the name one code point at a
 * time. It replaces separators, control characters, lone surrogates and a leading dot with "_",
 * and stops before the UTF-8 byte limit. pathInFolder rejects names that could step out of the
 * folder, then checks the cleaned path's parent.
 */
#include "platform/safe_file_name.h"

#include <QDir>
#include <QFileInfo>

namespace SafeFileName {

QString safeFileComponent(const QString& name) {
    QString result;
    result.reserve(name.size());
    int bytes = 0;
    for (qsizetype i = 0; i < name.size();) {
        // One whole code point at a time, so the byte limit never splits a surrogate pair or a
        // UTF-8 sequence.
        const bool pair =
            name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        QString piece = name.mid(i, pair ? 2 : 1);
        i += piece.size();
        const QChar c = piece.at(0);
        const bool control = !pair && (c.unicode() < 0x20 || c.unicode() == 0x7f ||
                                       (c.unicode() >= 0x80 && c.unicode() < 0xa0));
        const bool lone = !pair && c.isSurrogate();
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || control || lone ||
            (result.isEmpty() && c == QLatin1Char('.')))
            piece = QStringLiteral("_");
        // Bytes are counted on the piece after replacement: a surrogate pair costs 4 bytes and a
        // replacement "_" costs 1. With 98 bytes already used, a 4-byte piece ends the name at 98.
        const int size = int(piece.toUtf8().size());
        if (bytes + size > kMaxComponentBytes)
            break;
        bytes += size;
        result += piece;
    }
    return result;
}

QString pathInFolder(const QString& folder, const QString& fileName) {
    if (folder.isEmpty() || fileName.isEmpty() || fileName == QLatin1String(".") ||
        fileName == QLatin1String("..") || fileName.contains(QLatin1Char('/')) ||
        fileName.contains(QChar(0)))
        return QString();
    const QString base = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + fileName);
    if (QFileInfo(path).path() != base)
        return QString();
    return path;
}

} // namespace SafeFileName
