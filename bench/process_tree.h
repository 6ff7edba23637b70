#pragma once

// The process tree of a program and what it costs, read from /proc (Linux): shared by the
// benchmarks that measure a program with the engine's helper processes below it.

#include <QDir>
#include <QHash>
#include <QList>
#include <QString>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <sys/types.h>
#include <unistd.h>

namespace orvika::bench {

using namespace Qt::StringLiterals;

// The parent of every process now running, from the fourth field of /proc/<pid>/stat. The
// second field, the command name, may hold spaces and parentheses, so the fields are counted
// from its closing parenthesis.
inline QHash<pid_t, pid_t> parentsOfAllProcesses()
{
    QHash<pid_t, pid_t> parents;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue; // gone meanwhile
        const auto close = line.rfind(')');
        if (close == std::string::npos || close + 4 >= line.size())
            continue;
        // After ") " come the state (one character) and the parent's pid.
        parents.insert(pid, pid_t(std::stol(line.substr(close + 4))));
    }
    return parents;
}

// The root and all its descendants, the root first.
inline QList<pid_t> processTree(pid_t root)
{
    const QHash<pid_t, pid_t> parents = parentsOfAllProcesses();
    QList<pid_t> tree{root};
    for (qsizetype next = 0; next < tree.size(); ++next) {
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (it.value() == tree.at(next) && !tree.contains(it.key()))
                tree.append(it.key());
        }
    }
    return tree;
}

// The proportional set size of one process in KiB, or nothing when it is gone.
inline std::optional<long> pssKiB(pid_t pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        if (line.starts_with("Pss:"))
            return std::stol(line.substr(4));
    }
    return std::nullopt;
}

// The processor time one process has used so far, all its threads, user and system, in
// milliseconds; the 14th and 15th fields of /proc/<pid>/stat, in clock ticks.
inline std::optional<double> cpuMilliseconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return std::nullopt;
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    long ticks = 0;
    // Counted from the state, the third field: utime is the 12th after it, stime the 13th.
    for (int index = 0; index <= 12 && fields >> field; ++index) {
        if (index >= 11)
            ticks += std::stol(field);
    }
    return double(ticks) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

// The sums over a process tree: PSS in MiB, processor time in milliseconds.
inline double treePssMiB(pid_t root)
{
    long kib = 0;
    for (pid_t pid : processTree(root))
        kib += pssKiB(pid).value_or(0);
    return double(kib) / 1024.0;
}

// Processor time per process of the tree, to be compared with a later snapshot: a helper
// that ends meanwhile takes its time along, so sums of two moments alone could even fall.
inline QHash<pid_t, double> treeCpuSnapshot(pid_t root)
{
    QHash<pid_t, double> snapshot;
    for (pid_t pid : processTree(root)) {
        if (const std::optional<double> ms = cpuMilliseconds(pid))
            snapshot.insert(pid, *ms);
    }
    return snapshot;
}

// The processor time the tree used since `before`, counting the processes alive now; one
// that started meanwhile counts whole.
inline double treeCpuSince(pid_t root, const QHash<pid_t, double>& before)
{
    double used = 0;
    const QHash<pid_t, double> now = treeCpuSnapshot(root);
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        used += it.value() - before.value(it.key(), 0.0);
    return used;
}

} // namespace orvika::bench
