#pragma once

#include <QByteArray>
#include <QByteArrayMatcher>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orvika::testing {

// Whether the private writable memory of a process (its heaps and anonymous mappings) holds
// any of the byte strings: how a test asks what a page's renderer was handed, the way one
// reading a core dump of it would. Nothing when that memory cannot be read here.
inline std::optional<bool> processMemoryHolds(qint64 pid, const QList<QByteArray>& needles)
{
#ifdef Q_OS_LINUX
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    const int mem = ::open(QByteArray("/proc/" + QByteArray::number(pid) + "/mem").constData(), O_RDONLY);
    if (!maps.open(QIODevice::ReadOnly) || mem < 0) {
        if (mem >= 0)
            ::close(mem);
        return std::nullopt;
    }
    qsizetype overlap = 0;
    QList<QByteArrayMatcher> matchers;
    for (const QByteArray& needle : needles) {
        matchers.append(QByteArrayMatcher(needle));
        overlap = std::max(overlap, needle.size());
    }
    constexpr qsizetype kChunk = 4 << 20;
    QByteArray buffer(kChunk + overlap, Qt::Uninitialized);
    bool found = false;
    bool readAny = false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5 || !fields.at(1).startsWith("rw"))
            continue;
        const QByteArray path = fields.size() > 5 ? fields.at(5) : QByteArray();
        if (!path.isEmpty() && path != "[heap]" && !path.startsWith("[anon"))
            continue;
        const QList<QByteArray> range = fields.at(0).split('-');
        const qulonglong start = range.at(0).toULongLong(nullptr, 16);
        const qulonglong end = range.at(1).toULongLong(nullptr, 16);
        for (qulonglong at = start; at < end && !found; at += kChunk) {
            const qsizetype want = qsizetype(std::min<qulonglong>(end - at, kChunk + overlap));
            const ssize_t got = ::pread(mem, buffer.data(), size_t(want), off_t(at));
            if (got <= 0)
                break;
            readAny = true;
            const QByteArrayView view(buffer.constData(), got);
            for (const QByteArrayMatcher& matcher : matchers)
                found = found || matcher.indexIn(view) >= 0;
        }
        if (found)
            break;
    }
    ::close(mem);
    if (!readAny)
        return std::nullopt;
    return found;
#else
    Q_UNUSED(pid);
    Q_UNUSED(needles);
    return std::nullopt;
#endif
}

// A text the way it lies in memory: UTF-16 (the engine's strings and scripts) and UTF-8.
inline QList<QByteArray> inMemoryForms(const QString& text)
{
    return {QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2), text.toUtf8()};
}

} // namespace orvika::testing
