#pragma once

#include "qso/qso_timestamp.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <stdexcept>

// Raised by QsoRecord::fromJson when a text key holds a value that is not a JSON string.
class QsoRecordError : public std::runtime_error {
public:
    explicit QsoRecordError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// One logged contact: twelve texts and the moment the record was created. Immutable; copyWith
// makes a changed copy. The field order is the key order of the log file.
class QsoRecord {
public:
    QsoRecord(QString callsign, QString satellite, QString qsoDate, QString timeOn, QString mode,
              QString grid, QString txBand, QString txFreq, QString rxBand, QString rxFreq,
              QString myCallsign, QString myGrid, QsoTimestamp timestamp);

    // Absent or null texts are empty; a timestamp that is absent, empty or not a date-time is
    // now. Raises QsoRecordError when one of the twelve text keys holds a number, a boolean, an
    // array or an object. Unknown keys are ignored.
    static QsoRecord fromJson(const QJsonObject& map);
    // The same from texts already read: the twelve texts in file order and the text form of
    // the timestamp (empty when absent or null).
    static QsoRecord fromTexts(std::array<QString, 12>&& texts, const QString& timestampText);
    // A decoded value as text: a string as it is, a number as its shortest decimal (1430, 14.5),
    // true or false, an array or object as compact JSON, null and absent as the empty text.
    static QString textForm(const QJsonValue& value);
    // The object of the log file: the twelve texts, then the timestamp's text, in that order.
    nlohmann::ordered_json toJson() const;
    // The twelve texts replaced; the timestamp (and where it was read from) kept.
    QsoRecord copyWith(QString callsign, QString satellite, QString qsoDate, QString timeOn,
                       QString mode, QString grid, QString txBand, QString txFreq, QString rxBand,
                       QString rxFreq, QString myCallsign, QString myGrid) const;

    // The contact's local date and time from qsoDate and timeOn, for sorting and statistics;
    // the creation timestamp (as local time) when they cannot be read.
    QsoTimestamp getQsoDateTime() const;
    // 20240115 as 15/01/2024; any other length as it is.
    QString getFormattedDate() const;
    // 123456 as 12:34:56; anything else as it is.
    QString getFormattedTime() const;

    const QString& callsign() const { return m_d->callsign; }
    const QString& satellite() const { return m_d->satellite; }
    const QString& qsoDate() const { return m_d->qsoDate; }
    const QString& timeOn() const { return m_d->timeOn; }
    const QString& mode() const { return m_d->mode; }
    const QString& grid() const { return m_d->grid; }
    const QString& txBand() const { return m_d->txBand; }
    const QString& txFreq() const { return m_d->txFreq; }
    const QString& rxBand() const { return m_d->rxBand; }
    const QString& rxFreq() const { return m_d->rxFreq; }
    const QString& myCallsign() const { return m_d->myCallsign; }
    const QString& myGrid() const { return m_d->myGrid; }
    const QsoTimestamp& timestamp() const { return m_d->timestamp; }
    // The text form the timestamp had in the file this record was read from; empty when it was
    // absent or null there, and for a record made in code. A record without a stored timestamp
    // gets a new "now" at every read, so positions are checked against this text instead.
    const QString& storedTimestampText() const { return m_d->storedTimestampText; }

private:
    struct Data {
        QString callsign;
        QString satellite;
        QString qsoDate;
        QString timeOn;
        QString mode;
        QString grid;
        QString txBand;
        QString txFreq;
        QString rxBand;
        QString rxFreq;
        QString myCallsign;
        QString myGrid;
        QsoTimestamp timestamp;
        QString storedTimestampText;
    };
    explicit QsoRecord(std::shared_ptr<const Data> d) : m_d(std::move(d)) {}

    // Immutable and shared: a log of 100,000 records moves pointers, not 370-byte values.
    std::shared_ptr<const Data> m_d;
};

Q_DECLARE_TYPEINFO(QsoRecord, Q_RELOCATABLE_TYPE);
