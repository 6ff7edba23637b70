#include "single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <chrono>
#include <iterator>
#include <system_error>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace orvika::app {

namespace {

// How long a later start waits for the copy that holds the lock to listen: it takes the
// lock first and listens right after, or it is ending and lets the lock go.
constexpr auto kRunningCopyWait = std::chrono::seconds(5);
constexpr int kLockRetryMs = 100;
constexpr auto kSocketWait = std::chrono::milliseconds(1000);
constexpr char kComeForward[] = "come forward\n";
constexpr qint64 kLongestRequest = 64;

QString userName()
{
#ifdef Q_OS_WIN
    wchar_t name[257] = {};
    DWORD size = DWORD(std::size(name));
    return GetUserNameW(name, &size) ? QString::fromWCharArray(name) : QString();
#else
    return QString::number(::geteuid());
#endif
}

// Where the lock and, on Unix, the socket live: a folder of the user's own, so that nobody
// else can take the names before the program does.
QString ownFolder()
{
#ifdef Q_OS_WIN
    return QDir::tempPath();
#else
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
}

QString canonicalText(const std::filesystem::path& settingsFile)
{
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(settingsFile, error);
    if (error)
        canonical = std::filesystem::absolute(settingsFile, error);
    QString text = QString::fromStdU16String(canonical.generic_u16string());
#ifdef Q_OS_WIN
    // The same file under another case is the same file there.
    text = text.toLower();
#endif
    return text;
}

} // namespace

QString SingleInstance::nameFor(const std::filesystem::path& settingsFile)
{
    const QByteArray key = (userName() + u'\n' + canonicalText(settingsFile)).toUtf8();
    return u"orvika-"_s
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32));
}

SingleInstance::SingleInstance(const std::filesystem::path& settingsFile, QObject* parent)
    : SingleInstance(QDir(ownFolder()), nameFor(settingsFile), parent)
{
}

SingleInstance::SingleInstance(const QDir& folder, const QString& name, QObject* parent)
    : QObject(parent)
#ifdef Q_OS_WIN
    , m_serverName(name)
#else
    , m_serverName(folder.filePath(name))
#endif
    , m_lock(folder.filePath(name + u".lock"_s))
{
    // The lock is held for the whole run, so its age says nothing; a lock is stale only when
    // the process that wrote it is gone.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Start SingleInstance::start()
{
    const QDeadlineTimer deadline(kRunningCopyWait);
    for (int wait = 0;; wait = kLockRetryMs) {
        if (m_lock.tryLock(wait)) {
            listen();
            return Start::OnlyCopy;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            // A folder that takes no lock must not keep the program from starting.
            qWarning().nospace() << "orvika: не удалось создать " << QDir::toNativeSeparators(m_lock.fileName())
                                 << "; вторая копия программы не будет замечена";
            return Start::OnlyCopy;
        }
        if (askRunningCopy())
            return Start::RunningCopyAsked;
        if (deadline.hasExpired())
            return Start::RunningCopySilent;
    }
}

void SingleInstance::listen()
{
    // The lock is ours, so a socket left under the name is a crashed copy's.
    QLocalServer::removeServer(m_serverName);
    if (!m_server.listen(m_serverName)) {
        qWarning().nospace() << "orvika: " << m_server.errorString()
                             << "; вторая копия программы не сможет вызвать это окно";
    }
}

bool SingleInstance::askRunningCopy() const
{
#ifdef Q_OS_WIN
    // The user has just started this copy, so it may give the foreground to the running one.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(int(kSocketWait.count())))
        return false;
    socket.write(kComeForward);
    const bool sent = socket.waitForBytesWritten(int(kSocketWait.count()));
    socket.disconnectFromServer();
    return sent;
}

void SingleInstance::answerRequests()
{
    if (m_answering)
        return;
    m_answering = true;
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::takePendingConnections);
    takePendingConnections();
}

void SingleInstance::takePendingConnections()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // What came with the connection is there already.
        readRequest(socket);
    }
}

void SingleInstance::readRequest(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kLongestRequest)
            socket->abort();
        return;
    }
    if (socket->readLine(kLongestRequest + 1) == kComeForward)
        emit comeForwardAsked();
    socket->disconnectFromServer();
}

} // namespace orvika::app
