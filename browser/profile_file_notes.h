#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace orvika::browser {

// What went wrong with the small files the program keeps in the browser profile, one line
// a file, for the window's status line: a file that could not be read and was set aside, or
// a change that could not be written. The program goes on without them; the user is told.
class ProfileFileNotes final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileFileNotes)

public:
    using QObject::QObject;

    // Replaces what was said of the file at `path`; an empty note takes it back.
    void say(const QString& path, const QString& note);
    // Every file's note, the newest first, joined into one line; empty when all is well.
    QString text() const;

signals:
    void changed(const QString& text);

private:
    struct Note
    {
        QString path;
        QString text;
    };
    QList<Note> m_notes; // newest first
};

} // namespace orvika::browser
