#include "single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <chrono>
#include <iterator>
#include <system_error>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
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

#ifndef Q_OS_WIN
// A folder of the user's alone: a folder itself (not a link to one), the user's, and closed to
// everyone else, so that nobody else can put a lock or a socket in it first.
bool isOwnFolder(const QString& path)
{
    struct stat info = {};
    if (!QDir::isAbsolutePath(path) || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The program's own folder in the user's cache folder, made closed to others when needed.
QString madeOwnFolder()
{
    // The variables as the XDG rules read them, not QStandardPaths, whose test mode would
    // give a program and its tests two different folders.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache))
        cache = QDir::home().filePath(u".cache"_s);
    if (!QDir().mkpath(cache))
        return {};
    const QString folder = QDir(cache).filePath(u"orvika-runtime"_s);
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0) {
        struct stat info = {};
        if (::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid())
            ::chmod(name.constData(), 0700);
    }
    return isOwnFolder(folder) ? folder : QString();
}
#endif

// Where the lock and, on Unix, the socket live: the user's runtime folder when it is the
// user's alone, else one the program makes; never a shared folder nor the current one, where
// another user could put a lock and a socket of theirs before the program starts. Empty when
// there is none.
QString ownFolder()
{
#ifdef Q_OS_WIN
    return QDir::tempPath();
#else
    // Not through QStandardPaths: without the variable it offers a folder in the shared
    // temporary folder, or none at all when another user made that first.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return isOwnFolder(runtime) ? runtime : madeOwnFolder();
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
    : SingleInstance(ownFolder(), nameFor(settingsFile), parent)
{
}

SingleInstance::SingleInstance(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent)
    , m_hasFolder(!folder.isEmpty())
#ifdef Q_OS_WIN
    , m_serverName(name)
#else
    , m_serverName(QDir(folder).filePath(name))
#endif
    , m_lock(QDir(folder).filePath(name + u".lock"_s))
{
    // The lock is held for the whole run, so its age says nothing; a lock is stale only when
    // the process that wrote it is gone.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Start SingleInstance::start()
{
    if (!m_hasFolder) {
        qWarning() << "orvika: нет папки, закрытой от других пользователей, для файла блокировки; вторая копия "
                      "программы не будет замечена";
        return Start::OnlyCopy;
    }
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
        if (deadline.hasExpired()) {
            // Nobody listens behind the lock, whatever it holds (a crashed copy's process,
            // nothing, garbage, a link): the lock is nobody's, and this copy takes it over.
            // The folder is the user's alone, so the name is removed as it is, a link too,
            // without opening what it may point to.
            if (QFile::remove(m_lock.fileName()) && m_lock.tryLock(0)) {
                listen();
                return Start::OnlyCopy;
            }
            return Start::RunningCopySilent;
        }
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
