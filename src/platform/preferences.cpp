/*
 * Reads the JSON preferences file once at construction into a hash of typed entries, serves every
 * typed read from that hash, and on each change rewrites the whole file before emitting changed.
 * In the file each key carries the prefix and maps to an object holding a type name and a value;
 * load skips any entry whose prefix, type name or kind of value does not match, so one damaged
 * entry is dropped rather than the whole file. A type mismatch on read and a failed write both
 * throw PreferencesError. instance() creates the process-wide store lazily unless setInstance has
 * installed another.
 */
#include "preferences.h"

#include "app_paths.h"
#include "json_file.h"
#include "platform_log_categories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace {

// Every key sits behind this prefix in the file, so that a later format can live beside it.
constexpr const char* kKeyPrefix = "skelvor.";
// Written as the file's top-level version on every persist.
constexpr int kFormatVersion = 1;

// These names are the type tags in the file and in error texts; typeFromName must stay its
// inverse.
const char* typeName(Preferences::Type t) {
    switch (t) {
    case Preferences::Type::Bool:
        return "bool";
    case Preferences::Type::Int:
        return "int";
    case Preferences::Type::Real:
        return "real";
    case Preferences::Type::Text:
        return "text";
    case Preferences::Type::TextList:
        return "textlist";
    }
    return "?";
}

// Compares against typeName for each listed type, so a new type needs adding both to the switch
// above and to this list.
std::optional<Preferences::Type> typeFromName(const QString& name) {
    for (auto t : {Preferences::Type::Bool, Preferences::Type::Int, Preferences::Type::Real,
                   Preferences::Type::Text, Preferences::Type::TextList}) {
        if (name == QLatin1String(typeName(t)))
            return t;
    }
    return std::nullopt;
}

// Not owned; the installed store clears it in its destructor.
Preferences* g_override = nullptr;

} // namespace

Preferences* Preferences::instance() {
    if (g_override)
        return g_override;
    // A QPointer, so if the default store is ever deleted the next call builds a fresh one.
    static QPointer<Preferences> store;
    if (!store) {
        const QString folder = AppPaths::appDataFolder();
        if (folder.isEmpty()) {
            // Never a file at the root of the file system: the values live in memory instead.
            qCWarning(lcPreferences).noquote()
                << "The application-data folder" << AppPaths::appDataFolderPath()
                << "could not be created; settings are kept in memory until the application"
                   " closes";
        }
        // An empty path gives the store in memory only; load and persist both return early on it.
        store = new Preferences(folder.isEmpty() ? QString() : folder + "/preferences.json");
    }
    return store;
}

void Preferences::setInstance(Preferences* store) {
    g_override = store;
}

Preferences::Preferences(const QString& filePath, QObject* parent)
    : QObject(parent), m_filePath(filePath) {
    // Values are available as soon as the constructor returns; read failures are only logged.
    load();
}

Preferences::~Preferences() {
    // Keeps instance() from answering a destroyed test store.
    if (g_override == this)
        g_override = nullptr;
}

void Preferences::load() {
    if (m_filePath.isEmpty())
        return;
    QJsonDocument doc;
    // The callback decodes the bytes into doc for use below, and its answer, true only for a JSON
    // object, decides whether the read counts as decoded.
    const JsonFile::ReadResult file = JsonFile::read(m_filePath, [&doc](const QByteArray& bytes) {
        QJsonParseError err{};
        doc = QJsonDocument::fromJson(bytes, &err);
        return err.error == QJsonParseError::NoError && doc.isObject();
    });
    // Recorded whatever the status, so setAsidePath() reports it even when nothing loads.
    m_setAsidePath = file.setAsidePath;
    if (file.status == JsonFile::ReadResult::Status::SetAside) {
        qCWarning(lcPreferences).noquote()
            << "The preferences file could not be decoded and was set aside as"
            << (file.setAsidePath.isEmpty() ? file.error : file.setAsidePath);
    } else if (file.status == JsonFile::ReadResult::Status::Unreadable) {
        qCWarning(lcPreferences).noquote()
            << "The preferences file could not be read:" << file.error;
    }
    // Every other status leaves the store empty.
    if (file.status != JsonFile::ReadResult::Status::Loaded)
        return;
    // A missing or non-object "values" gives an empty object, so nothing is loaded.
    const QJsonObject values = doc.object().value("values").toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        QString key = it.key();
        if (!key.startsWith(QLatin1String(kKeyPrefix)))
            continue;
        // Strips the prefix: "skelvor.units" is stored under "units".
        key = key.mid(int(qstrlen(kKeyPrefix)));
        const QJsonObject cell = it.value().toObject();
        const auto type = typeFromName(cell.value("type").toString());
        if (!type)
            continue;
        const QJsonValue v = cell.value("value");
        // A value of the wrong JSON kind reaches a continue below, which inside the switch moves
        // on to the next key.
        Entry e{*type, {}};
        switch (*type) {
        case Type::Bool:
            if (!v.isBool())
                continue;
            e.value = v.toBool();
            break;
        case Type::Int:
            if (!v.isDouble())
                continue;
            e.value = v.toInteger();
            break;
        case Type::Real:
            if (!v.isDouble())
                continue;
            e.value = v.toDouble();
            break;
        case Type::Text:
            if (!v.isString())
                continue;
            e.value = v.toString();
            break;
        case Type::TextList: {
            if (!v.isArray())
                continue;
            QStringList list;
            // Items that are not strings are kept as empty strings rather than rejecting the list.
            for (const auto& item : v.toArray())
                list << item.toString();
            e.value = list;
            break;
        }
        }
        m_values.insert(key, e);
    }
}

// Absent key gives nullptr; a present key of another type throws, so a real 0.0 read with getInt
// raises PreferencesError instead of converting.
const Preferences::Entry* Preferences::find(const QString& key, Type type) const {
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return nullptr;
    if (it->type != type) {
        throw PreferencesError(QString("Value stored under \"%1\" is a %2, not a %3")
                                   .arg(key, typeName(it->type), typeName(type)));
    }
    // Points into the hash; valid only until the next change to the store.
    return &*it;
}

std::optional<bool> Preferences::getBool(const QString& key) const {
    if (auto e = find(key, Type::Bool))
        return e->value.toBool();
    return std::nullopt;
}

std::optional<qint64> Preferences::getInt(const QString& key) const {
    if (auto e = find(key, Type::Int))
        return e->value.toLongLong();
    return std::nullopt;
}

std::optional<double> Preferences::getDouble(const QString& key) const {
    if (auto e = find(key, Type::Real))
        return e->value.toDouble();
    return std::nullopt;
}

std::optional<QString> Preferences::getString(const QString& key) const {
    if (auto e = find(key, Type::Text))
        return e->value.toString();
    return std::nullopt;
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const {
    if (auto e = find(key, Type::TextList))
        return e->value.toStringList();
    return std::nullopt;
}

QStringList Preferences::getKeys() const {
    // In hash order, not in any sorted or insertion order.
    return m_values.keys();
}

std::optional<Preferences::Type> Preferences::typeOf(const QString& key) const {
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return it->type;
}

void Preferences::put(const QString& key, Entry entry) {
    // Memory first, then the file: if persist throws, the new value stays in memory and changed is
    // not emitted.
    m_values.insert(key, std::move(entry));
    persist();
    emit changed(key);
}

void Preferences::setBool(const QString& key, bool value) {
    put(key, {Type::Bool, value});
}
void Preferences::setInt(const QString& key, qint64 value) {
    put(key, {Type::Int, value});
}
void Preferences::setDouble(const QString& key, double value) {
    put(key, {Type::Real, value});
}
void Preferences::setString(const QString& key, const QString& value) {
    put(key, {Type::Text, value});
}
void Preferences::setStringList(const QString& key, const QStringList& value) {
    put(key, {Type::TextList, value});
}

void Preferences::remove(const QString& key) {
    // Removing an absent key writes nothing and emits nothing.
    if (m_values.remove(key) == 0)
        return;
    persist();
    emit changed(key);
}

void Preferences::clear() {
    m_values.clear();
    persist();
    // An empty key in changed tells listeners that every key may have changed.
    emit changed(QString());
}

void Preferences::persist() {
    if (m_filePath.isEmpty())
        return; // in memory only; the failure to make the folder was reported at the start
    QJsonObject values;
    // Each write rebuilds the whole document from m_values; nothing is written incrementally.
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
        QJsonObject cell;
        cell.insert("type", typeName(it->type));
        switch (it->type) {
        case Type::Bool:
            cell.insert("value", it->value.toBool());
            break;
        case Type::Int:
            cell.insert("value", QJsonValue(it->value.toLongLong()));
            break;
        case Type::Real:
            cell.insert("value", it->value.toDouble());
            break;
        case Type::Text:
            cell.insert("value", it->value.toString());
            break;
        case Type::TextList:
            cell.insert("value", QJsonArray::fromStringList(it->value.toStringList()));
            break;
        }
        // Puts back the prefix that load strips.
        values.insert(QLatin1String(kKeyPrefix) + it.key(), cell);
    }
    QJsonObject root;
    root.insert("version", kFormatVersion);
    root.insert("values", values);
    const QString error = writeFile(QJsonDocument(root).toJson(QJsonDocument::Indented));
    // An empty answer from writeFile means success.
    if (!error.isEmpty())
        throw PreferencesError(error);
}

QString Preferences::writeFile(const QByteArray& bytes) {
    return JsonFile::write(m_filePath, bytes);
}
