#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The N2YO API key lives in the desktop's credential store under "n2yo_api_key", never in the
// preferences file. A key left in the preferences by an earlier release is moved over on the
// first read: written to the credential store, and removed from the preferences only once that
// write succeeded.
namespace ApiKeyStore {

// `error` empty on success; `key` nothing when no key is stored anywhere.
using ReadCallback = std::function<void(std::optional<QString> key, QString error)>;
using WriteCallback = std::function<void(QString error)>;

// `timeoutMs`: the caller's deadline for the credential store's job, 0 for the store's own.
void read(QObject* context, ReadCallback done, int timeoutMs = 0);
void write(const QString& key, QObject* context, WriteCallback done, int timeoutMs = 0);

} // namespace ApiKeyStore
