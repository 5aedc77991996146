#include "single_instance.h"

#include "app_paths.h"
#include "platform_log_categories.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {

// The one request there is. Anything else on the socket is ignored.
constexpr char kActivate[] = "activate\n";
constexpr qint64 kMaxRequest = 64;

} // namespace

SingleInstance::SingleInstance(const QString& lockPath, QObject* parent)
    : QObject(parent), m_lock(std::make_unique<QLockFile>(lockPath)),
      m_socketPath(lockPath + QStringLiteral(".socket")) {
    // A crashed instance leaves its lock behind; QLockFile recognises a dead owner's lock.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close(); // removes the socket file
}

bool SingleInstance::acquire() {
    if (!m_lock->tryLock(0))
        return false;
    listen();
    return true;
}

void SingleInstance::listen() {
    // We hold the lock, so a socket left at the path belongs to an instance that is gone.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (!m_server->listen(m_socketPath)) {
        // The application still runs; a second start then only says it is running.
        qCWarning(lcInstance) << "Cannot listen for a second start:" << m_server->errorString();
    }
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        auto handle = [this, socket] {
            if (socket->bytesAvailable() < qint64(sizeof(kActivate) - 1) &&
                socket->state() == QLocalSocket::ConnectedState)
                return; // the rest of the line is still on its way
            const QByteArray request = socket->read(kMaxRequest);
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
            if (request == kActivate)
                emit activationRequested();
        };
        connect(socket, &QLocalSocket::readyRead, this, handle);
        connect(socket, &QLocalSocket::disconnected, this, handle);
        if (socket->bytesAvailable() > 0)
            handle();
    }
}

bool SingleInstance::requestActivation(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs)) {
        qCWarning(lcInstance) << "The running instance did not answer:" << socket.errorString();
        return false;
    }
    socket.write(kActivate, qint64(sizeof(kActivate) - 1));
    socket.flush();
    if (socket.bytesToWrite() > 0 && !socket.waitForBytesWritten(timeoutMs)) {
        qCWarning(lcInstance) << "The running instance did not take the request:"
                              << socket.errorString();
        return false;
    }
    socket.disconnectFromServer();
    return true;
}

QString SingleInstance::defaultLockPath() {
    return AppPaths::runtimeFolder() + "/" + AppPaths::kAppId + ".lock";
}
