#include "autostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace orvika::app {

namespace {

// The executable as one argument of the entry's Exec key: quoted when it holds a character
// the desktop entry rules reserve, with the quoting's own escapes, and then the backslashes
// doubled once more, as every string value of an entry has them; a percent sign is doubled
// so that it is no field code.
QString execArgument(const QString& program)
{
    static const QString reserved = u" \t\n\"'\\><~|&;$*?#()`"_s;
    QString argument = program;
    argument.replace(u'%', u"%%"_s);
    if (std::none_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); }))
        return argument;
    QString quoted = u"\""_s;
    for (const QChar c : std::as_const(argument)) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    return quoted.replace(u'\\', u"\\\\"_s);
}

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

} // namespace

Autostart::Autostart(QString program, QString entryId, QString folder)
    : m_program(std::move(program))
    , m_entryId(std::move(entryId))
    , m_folder(folder.isEmpty()
                   ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/autostart"_s
                   : std::move(folder))
{
}

QString Autostart::entryPath() const
{
    return QDir(m_folder).filePath(m_entryId + u".desktop"_s);
}

QString Autostart::entryText(const QString& program)
{
    return u"[Desktop Entry]\n"
           u"Type=Application\n"
           u"Name=orvika\n"
           u"Comment=Opens the job exchange and signs in by itself\n"
           u"Comment[ru]=Открывает биржу вакансий и сам выполняет вход\n"
           u"Exec=%1\n"
           u"Icon=%2\n"
           u"Terminal=false\n"
           u"X-GNOME-Autostart-enabled=true\n"_s.arg(execArgument(program), u"orvika"_s);
}

bool Autostart::isOn() const
{
    return QFile::exists(entryPath());
}

void Autostart::setOn(bool on) const
{
    const QString path = entryPath();
    if (!on) {
        if (QFile::exists(path) && !QFile::remove(path))
            fail(u"Не удалось убрать программу из автозапуска (%1)"_s.arg(QDir::toNativeSeparators(path)));
        return;
    }
    QSaveFile entry(path);
    if (!QDir().mkpath(m_folder) || !entry.open(QIODevice::WriteOnly) || entry.write(entryText(m_program).toUtf8()) < 0
        || !entry.commit())
        fail(u"Не удалось добавить программу в автозапуск (%1)"_s.arg(QDir::toNativeSeparators(path)));
}

} // namespace orvika::app
