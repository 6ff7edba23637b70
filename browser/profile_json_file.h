#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>

namespace orvika::browser {

class ProfileFileNotes;

// The largest file read: far more than the program ever writes, far less than would weigh
// on its memory (reading and parsing take several times a file's size).
inline constexpr qint64 kProfileJsonFileLimit = 1024 * 1024;

// One of the small JSON files the program keeps beside the browser's own data (zoom levels
// and permission answers, notifications seen and received). An empty path is "keep
// nothing", which is what an off-the-record profile gets. What goes wrong is said to the
// notes, when there are any, so that the user learns of it.
class ProfileJsonFile final
{
    Q_DISABLE_COPY_MOVE(ProfileJsonFile)

public:
    explicit ProfileJsonFile(QString path, ProfileFileNotes* notes = nullptr);

    const QString& path() const { return m_path; }

    // The file's object; an empty one when there is no file yet. A file that does not parse
    // is renamed to "<name>.broken" (or "<name>.broken-2" and on: no earlier one is written
    // over), a file over kProfileJsonFileLimit to "<name>.too-big" (an older one gives way,
    // and a line on standard error names both), and the store starts empty. A file that is
    // there but cannot be read or set aside is left as it is, and never written over.
    QJsonObject read();

    // Replaces the file whole (written beside it, then renamed over it) when every byte was
    // written, and the new file is readable and writable by the user alone. Otherwise the
    // previous file stays as it was, the notes say so, and false is answered; what the
    // program knows stays known for this run.
    bool write(const QJsonObject& root);

private:
    void setBrokenAside();
    void setTooBigAside();
    void say(const QString& note);

    QString m_path;
    QPointer<ProfileFileNotes> m_notes;
    QString m_readNote; // what reading had to say stays said once a write goes well
    bool m_leftAlone = false;
};

} // namespace orvika::browser
