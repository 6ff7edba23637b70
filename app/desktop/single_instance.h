#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <filesystem>

class QLocalSocket;

namespace orvika::app {

// One copy of the program at a time for one user and one settings file. Two copies would
// share one browser profile and one settings file, and two saves at once would leave the
// file with some of the older copy's values. The first copy holds a lock file and listens on
// a local socket that only its user may reach; a later start finds the lock held, asks the
// running copy over the socket to come forward, and ends. A lock with no copy listening
// behind it (one that crashed, or a file that is no lock of ours) is taken over. Both live
// in a folder of the user's alone (the runtime folder, else one the program makes; the
// temporary folder on Windows), named after the user and the settings file's canonical path.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    enum class Start {
        OnlyCopy,          // this copy goes on; it holds the lock (unless no folder took one)
        RunningCopyAsked,  // another copy runs and was asked to come forward: end here
        RunningCopySilent, // a lock nobody answers for that cannot be taken over: end here
    };

    // `settingsFile` is the settings file this copy works with; it need not exist yet.
    explicit SingleInstance(const std::filesystem::path& settingsFile, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or asks the copy that holds it to come forward. Fast either way: it runs
    // before the window and the browser engine, so that a second start ends at once.
    Start start();

    // Requests from later starts, held back until the window exists, are answered from now on
    // with comeForwardAsked(), those that came meanwhile first.
    void answerRequests();

    // The name that the lock file and the socket share.
    static QString nameFor(const std::filesystem::path& settingsFile);
    QString serverName() const { return m_serverName; }
    QString lockFileName() const { return m_lock.fileName(); }

signals:
    void comeForwardAsked();

private:
    SingleInstance(const QString& folder, const QString& name, QObject* parent);
    void listen();
    bool askRunningCopy() const;
    void takePendingConnections();
    void readRequest(QLocalSocket* socket);

    bool m_hasFolder;
    QString m_serverName;
    QLockFile m_lock;
    QLocalServer m_server;
    bool m_answering = false;
};

} // namespace orvika::app
