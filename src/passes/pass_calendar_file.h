#pragma once

#include "app/n2yo/n2yo_service.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// One pass as an iCalendar event (RFC 5545) in the user's downloads folder, the calendar button
// of a pass card. The file is a proper iCalendar object: CRLF after every line, long lines
// folded, TEXT values escaped, so that a calendar program reads what the card shows and typed
// text cannot add properties of its own.
class PassCalendarFile {
public:
    static inline const QString noStartMessage = QStringLiteral("Unable to get pass start time");
    static inline const QString noDownloadsMessage =
        QStringLiteral("Unable to access Downloads folder");
    static inline const QString failedMessage =
        QStringLiteral("Failed to create calendar file. Please try again");
    static inline const QString savedPrefix = QStringLiteral("Calendar file saved to Downloads: ");

    // The iCalendar UTC form of an instant: "20250301T140509Z" (the year as its plain number).
    static QString _formatIcsDateTime(const QDateTime& instant);

    // The description: its segments escaped as TEXT and joined by the two characters "\n".
    static QString description(const PassRecord& record, const QString& satelliteName);

    // The file's bytes for the record, the satellite it goes by and the grid field's text;
    // nothing when the record has no AOS text, or an AOS or LOS text that does not parse.
    struct Built {
        QByteArray bytes;
        QString error; // the message to show when bytes are empty
    };
    static Built build(const PassRecord& record, const QString& satelliteName,
                       const QString& gridText, const QDateTime& stamp);

    // Builds and writes the file (replacing one of the same name) and answers the message the
    // page shows. `downloadsFolder` empty: the folder is asked for through AppPaths.
    static QString _downloadIcsFile(const PassRecord& record, const QString& satelliteName,
                                    const QString& gridText,
                                    const std::optional<QString>& downloadsFolder = std::nullopt);

    // The file's name for a satellite: its safe form + "_pass.ics".
    static QString fileName(const QString& satelliteName);

    // RFC 5545 building blocks: TEXT escaping (backslash, ";", ",", a line break as "\n"), and
    // a content line folded at 75 octets (never inside a UTF-8 character) ending in CRLF.
    static QString escapeText(const QString& text);
    static QByteArray foldLine(const QString& line);
};
