#pragma once

// The process tree of a program and what it costs, read from /proc (Linux): shared by the
// benchmarks that measure a program with the engine's helper processes below it.

#include <QDir>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <sys/types.h>
#include <unistd.h>

namespace orvika::bench {

using namespace Qt::StringLiterals;

// What is read of a process from /proc/<pid>/stat: its parent (the fourth field) and the
// processor time it has used so far, all its threads, user and system (the 14th and 15th
// fields, in clock ticks), in milliseconds.
struct ProcessStat
{
    pid_t parent = 0;
    double cpuMilliseconds = 0;
};

// The second field, the command name, may hold spaces and parentheses, so the fields are
// counted from its closing parenthesis. Nothing when the process is gone.
inline std::optional<ProcessStat> readStat(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return std::nullopt;
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    // Counted from the state, the third field: the parent is the first after it, utime the
    // 12th and stime the 13th.
    std::array<std::string, 13> field;
    for (std::string& value : field) {
        if (!(fields >> value))
            return std::nullopt;
    }
    const long ticks = std::stol(field[11]) + std::stol(field[12]);
    return ProcessStat{pid_t(std::stol(field[1])), double(ticks) * 1000.0 / double(::sysconf(_SC_CLK_TCK))};
}

// Every process now running, each read once.
inline QHash<pid_t, ProcessStat> allProcesses()
{
    QHash<pid_t, ProcessStat> processes;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric)
            continue;
        if (const std::optional<ProcessStat> stat = readStat(pid))
            processes.insert(pid, *stat);
    }
    return processes;
}

// The root and all its descendants among `processes`, the root first.
inline QList<pid_t> processTree(pid_t root, const QHash<pid_t, ProcessStat>& processes)
{
    QList<pid_t> tree{root};
    for (qsizetype next = 0; next < tree.size(); ++next) {
        for (auto it = processes.cbegin(); it != processes.cend(); ++it) {
            if (it.value().parent == tree.at(next) && !tree.contains(it.key()))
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

// The sums over a process tree: PSS in MiB, processor time in milliseconds.
inline double treePssMiB(pid_t root)
{
    long kib = 0;
    for (pid_t pid : processTree(root, allProcesses()))
        kib += pssKiB(pid).value_or(0);
    return double(kib) / 1024.0;
}

// Processor time per process of the tree, to be compared with a later snapshot: a helper
// that ends meanwhile takes its time along, so sums of two moments alone could even fall.
inline QHash<pid_t, double> treeCpuSnapshot(pid_t root)
{
    const QHash<pid_t, ProcessStat> processes = allProcesses();
    QHash<pid_t, double> snapshot;
    for (pid_t pid : processTree(root, processes))
        snapshot.insert(pid, processes.value(pid).cpuMilliseconds);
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
