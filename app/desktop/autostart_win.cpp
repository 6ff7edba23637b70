/*
 * Keeps the autostart choice in the registry alone: setOn writes or removes one value, and isOn
 * looks it up afresh, so a change made elsewhere shows at the next call.
 */
#include "autostart.h"

#include <QDir>
#include <QSettings>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace orvika::app {

namespace {

const QString kRunKey = u"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"_s;

} // namespace

Autostart::Autostart(QString program, QString entryId, QString folder)
    : m_program(std::move(program))
    , m_entryId(std::move(entryId))
    , m_folder(std::move(folder))
{
}

QString Autostart::entryPath() const
{
    return kRunKey + u'\\' + m_entryId;
}

// The Run value is a command line: the executable quoted, for a path with blanks.
QString Autostart::entryText(const QString& program)
{
    // Qt paths use forward slashes: C:/My Apps/orvika.exe is stored as "C:\My Apps\orvika.exe",
    // quotes included.
    return u"\"%1\""_s.arg(QDir::toNativeSeparators(program));
}

bool Autostart::isOn() const
{
    // Only the value's presence counts; one that holds another program path still reads as on.
    return QSettings(kRunKey, QSettings::NativeFormat).contains(m_entryId);
}

void Autostart::setOn(bool on) const
{
    QSettings run(kRunKey, QSettings::NativeFormat);
    if (on)
        run.setValue(m_entryId, entryText(m_program));
    else
        run.remove(m_entryId);
    // Flushed before status() is read, so that a write error can be thrown here.
    run.sync();
    if (run.status() != QSettings::NoError)
        throw std::runtime_error(u"Не удалось изменить автозапуск в реестре"_s.toStdString());
}

} // namespace orvika::app
