#pragma once

#include <QString>

namespace orvika::app {

// Starting with the desktop session: on Linux an XDG autostart entry in the user's autostart
// folder, on Windows the per-user Run value. Made and removed as the option is saved.
class Autostart final
{
    Q_DISABLE_COPY_MOVE(Autostart)

public:
    // `program` is the executable the session starts. On Linux `folder` is the autostart
    // folder ($XDG_CONFIG_HOME/autostart when empty) and `entryId` the entry's file name
    // without ".desktop"; on Windows `entryId` names the Run value and `folder` is unused.
    Autostart(QString program, QString entryId, QString folder = {});

    bool isOn() const;
    // Makes or removes the entry; a failure is thrown as std::runtime_error with its message.
    void setOn(bool on) const;

    QString entryPath() const;
    // The entry's text, for the program at `program`.
    static QString entryText(const QString& program);

private:
    QString m_program;
    QString m_entryId;
    QString m_folder;
};

} // namespace orvika::app
