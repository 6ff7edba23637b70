#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <functional>

namespace orvika::testing {

// A settings file "orvika.ini" in a temporary folder of the test's own, with nothing there
// until a test writes it, and a folder beside it for the key that protects the password.
class SettingsFolder final
{
public:
    QString iniPath() const { return m_folder.filePath(QStringLiteral("orvika.ini")); }
    // Where the program is told its settings file is, asked afresh for every value.
    std::function<std::filesystem::path()> locator() const
    {
        return [this] { return iniPath().toStdString(); };
    }
    // Sends the key that protects the password to a folder beside the file, and keeps the
    // desktop keyring out of reach, so that a test never touches the user's own key.
    void keepThePasswordKeyHere() const
    {
        qputenv("XDG_DATA_HOME", m_folder.filePath(QStringLiteral("data")).toLocal8Bit());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    void writeIni(const QByteArray& bytes) const
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // The file's bytes; empty when there is none.
    QByteArray readIni() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Makes the file writable again and removes it, for the next test.
    void removeIni() const
    {
        QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(iniPath());
    }

private:
    QTemporaryDir m_folder;
};

} // namespace orvika::testing
