/*
 * Builds QsoRecord values from decoded JSON objects or from texts already read, writes them back
 * as ordered JSON objects, and reads the contact's date and time from its texts. fromJson reads
 * the twelve texts with textOf, which throws QsoRecordError for a non-string value. It turns the
 * timestamp into text with textForm and passes both to fromTexts, which parses the timestamp or
 * falls back to now while keeping the raw text. Every record points at one immutable Data block
 * through a shared_ptr, and copyWith builds a new block.
 */
#include "qso/qso_record.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <charconv>
#include <cmath>

namespace {

// The keys of the twelve texts, in file order.
constexpr const char* kTextKeys[] = {"callsign", "satellite", "qsoDate",    "timeOn",
                                     "mode",     "grid",      "txBand",     "txFreq",
                                     "rxBand",   "rxFreq",    "myCallsign", "myGrid"};

// Only a string, null or absent value is accepted; the exception message names the key.
QString textOf(const QJsonObject& map, const char* key) {
    const QJsonValue value = map.value(QLatin1StringView(key));
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    default:
        throw QsoRecordError(
            QStringLiteral("The key \"%1\" does not hold a text").arg(QLatin1StringView(key)));
    }
}

// ASCII digits with an optional sign and nothing else (QString::toInt also takes blanks).
std::optional<qint64> strictInteger(QStringView text) {
    qsizetype pos = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        pos = 1;
    }
    // An empty text or a lone sign has no digits and is rejected.
    if (pos == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Far beyond any date; the caller treats it as unreadable rather than overflow.
        if (value > 100000000000000)
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return negative ? -value : value;
}

// QString::toStdString yields UTF-8, the encoding nlohmann::json expects for its strings.
std::string utf8(const QString& text) {
    return text.toStdString();
}

} // namespace

// A record built in code starts with an empty stored timestamp text.
QsoRecord::QsoRecord(QString callsign, QString satellite, QString qsoDate, QString timeOn,
                     QString mode, QString grid, QString txBand, QString txFreq, QString rxBand,
                     QString rxFreq, QString myCallsign, QString myGrid, QsoTimestamp timestamp)
    : m_d(std::make_shared<const Data>(Data{
          std::move(callsign), std::move(satellite), std::move(qsoDate), std::move(timeOn),
          std::move(mode), std::move(grid), std::move(txBand), std::move(txFreq), std::move(rxBand),
          std::move(rxFreq), std::move(myCallsign), std::move(myGrid), timestamp, QString()})) {}

QString QsoRecord::textForm(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const QVariant variant = value.toVariant();
        // An integer held as such prints as its exact digits (1430). Any other number goes through
        // std::to_chars, the shortest text that reads back to the same double (14.5), which fits
        // easily in 64 bytes.
        if (variant.typeId() == QMetaType::LongLong)
            return QString::number(variant.toLongLong());
        const double number = value.toDouble();
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        return QString::fromLatin1(buffer, result.ptr - buffer);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

QsoRecord QsoRecord::fromJson(const QJsonObject& map) {
    // The array slots follow kTextKeys, which matches the Data field order that fromTexts relies
    // on. A QsoRecordError from textOf leaves fromJson without a record.
    std::array<QString, 12> texts;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = textOf(map, kTextKeys[i]);
    return fromTexts(std::move(texts), textForm(map.value(QLatin1StringView("timestamp"))));
}

QsoRecord QsoRecord::fromTexts(std::array<QString, 12>&& t, const QString& timestampText) {
    std::optional<QsoTimestamp> timestamp;
    // An empty text skips parsing, and a failed parse also yields no value. Either way the record
    // gets the current time, while storedTimestampText keeps the text as read.
    if (!timestampText.isEmpty())
        timestamp = QsoTimestamp::parse(timestampText);
    return QsoRecord(std::make_shared<const Data>(
        Data{std::move(t[0]), std::move(t[1]), std::move(t[2]), std::move(t[3]), std::move(t[4]),
             std::move(t[5]), std::move(t[6]), std::move(t[7]), std::move(t[8]), std::move(t[9]),
             std::move(t[10]), std::move(t[11]), timestamp ? *timestamp : QsoTimestamp::now(),
             timestampText}));
}

nlohmann::ordered_json QsoRecord::toJson() const {
    // ordered_json keeps insertion order, so the keys come out in file order. The timestamp is
    // always written from its value, so a record read without one now carries the time it was
    // read.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object[kTextKeys[0]] = utf8(m_d->callsign);
    object[kTextKeys[1]] = utf8(m_d->satellite);
    object[kTextKeys[2]] = utf8(m_d->qsoDate);
    object[kTextKeys[3]] = utf8(m_d->timeOn);
    object[kTextKeys[4]] = utf8(m_d->mode);
    object[kTextKeys[5]] = utf8(m_d->grid);
    object[kTextKeys[6]] = utf8(m_d->txBand);
    object[kTextKeys[7]] = utf8(m_d->txFreq);
    object[kTextKeys[8]] = utf8(m_d->rxBand);
    object[kTextKeys[9]] = utf8(m_d->rxFreq);
    object[kTextKeys[10]] = utf8(m_d->myCallsign);
    object[kTextKeys[11]] = utf8(m_d->myGrid);
    object["timestamp"] = utf8(m_d->timestamp.toText());
    return object;
}

QsoRecord QsoRecord::copyWith(QString callsign, QString satellite, QString qsoDate, QString timeOn,
                              QString mode, QString grid, QString txBand, QString txFreq,
                              QString rxBand, QString rxFreq, QString myCallsign,
                              QString myGrid) const {
    return QsoRecord(std::make_shared<const Data>(
        Data{std::move(callsign), std::move(satellite), std::move(qsoDate), std::move(timeOn),
             std::move(mode), std::move(grid), std::move(txBand), std::move(txFreq),
             std::move(rxBand), std::move(rxFreq), std::move(myCallsign), std::move(myGrid),
             m_d->timestamp, m_d->storedTimestampText}));
}

QsoTimestamp QsoRecord::getQsoDateTime() const {
    // Takes yyyymmdd from the first eight characters of qsoDate, and HH:MM or HH:MM:SS from
    // timeOn. 20240115 with 14:30 gives 2024-01-15 14:30:00. A colon-less 143000 splits into one
    // part and falls back to the creation timestamp, as does any field strictInteger rejects or
    // that fromFieldsWithCarry yields nothing for.
    if (m_d->qsoDate.size() >= 8) {
        const QStringView date(m_d->qsoDate);
        const auto year = strictInteger(date.mid(0, 4));
        const auto month = strictInteger(date.mid(4, 2));
        const auto day = strictInteger(date.mid(6, 2));
        const QList<QStringView> parts = QStringView(m_d->timeOn).split(u':');
        if (year && month && day && parts.size() >= 2) {
            const auto hour = strictInteger(parts[0]);
            const auto minute = strictInteger(parts[1]);
            const auto second = parts.size() >= 3 ? strictInteger(parts[2]) : qint64(0);
            if (hour && minute && second) {
                if (const auto result = QsoTimestamp::fromFieldsWithCarry(*year, *month, *day,
                                                                          *hour, *minute, *second))
                    return *result;
            }
        }
    }
    return m_d->timestamp.toLocal();
}

QString QsoRecord::getFormattedDate() const {
    if (m_d->qsoDate.size() != 8)
        return m_d->qsoDate;
    return m_d->qsoDate.mid(6, 2) + u'/' + m_d->qsoDate.mid(4, 2) + u'/' + m_d->qsoDate.mid(0, 4);
}

QString QsoRecord::getFormattedTime() const {
    // A six-character text that already has a colon, like 12:345, is returned unchanged.
    if (m_d->timeOn.size() != 6 || m_d->timeOn.contains(u':'))
        return m_d->timeOn;
    return m_d->timeOn.mid(0, 2) + u':' + m_d->timeOn.mid(2, 2) + u':' + m_d->timeOn.mid(4, 2);
}
