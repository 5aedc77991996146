#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>

// Raised by the preferences store: a value of another type than the one asked for, or a file
// that could not be written. Callers that the system lets fail (SettingsManager and friends)
// pass it on; the others catch it.
class PreferencesError : public std::runtime_error {
public:
    explicit PreferencesError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The persistent key-value store of the settings: typed values (bool, int, real, text, list of
// texts) in one JSON file. Each value keeps its type in the file, so a real 0.0 reads back as a
// real and never as an int. Writes reach memory at once and the file before the call returns,
// written atomically (a temporary file renamed over the old one) with mode 0600.
class Preferences : public QObject {
    Q_OBJECT
public:
    enum class Type { Bool, Int, Real, Text, TextList };

    // The single store of the application, in the application-data folder. When that folder
    // cannot be made the store keeps its values in memory only (isPersistent() is false).
    static Preferences* instance();
    // Test seam: replaces the single store (the caller keeps ownership); nullptr restores it.
    static void setInstance(Preferences* store);

    // A store over the given file; an existing file is read at once. A file that cannot be
    // decoded is set aside under a fresh name (see JsonFile) rather than overwritten, and the
    // store starts empty. An empty path gives a store in memory only.
    explicit Preferences(const QString& filePath, QObject* parent = nullptr);
    ~Preferences() override;

    QString filePath() const { return m_filePath; }
    // False for a store in memory only: its values are gone when the application closes.
    bool isPersistent() const { return !m_filePath.isEmpty(); }
    // Where an undecodable file found at construction was set aside; empty when none was.
    QString setAsidePath() const { return m_setAsidePath; }

    // Typed reads: nothing when the key is absent; PreferencesError when it holds another type.
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    bool containsKey(const QString& key) const { return m_values.contains(key); }
    QStringList getKeys() const;
    std::optional<Type> typeOf(const QString& key) const;

    // Typed writes; PreferencesError when the file cannot be written (memory holds the value).
    void setBool(const QString& key, bool value);
    void setInt(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void remove(const QString& key);
    // Empties the whole store.
    void clear();

signals:
    void changed(const QString& key);

protected:
    // Writes the encoded store; answers an error text on failure. Tests override it to fail.
    virtual QString writeFile(const QByteArray& bytes);

private:
    struct Entry {
        Type type;
        QVariant value;
    };
    void load();
    void put(const QString& key, Entry entry);
    void persist();
    const Entry* find(const QString& key, Type type) const;

    QString m_filePath;
    QString m_setAsidePath;
    QHash<QString, Entry> m_values;
};
