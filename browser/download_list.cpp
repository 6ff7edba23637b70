/*
 * Keeps the latest downloads as plain entries, newest first, and words them for display. add files
 * a request and ties its signals to update, which copies the request's numbers and state into the
 * entry and emits changed; cancel goes the other way, from an index to the request. m_entries and
 * m_requests must change together, since one index stands for the same download in both.
 */
#include "download_list.h"

#include "download_failure.h"
#include "plain_text.h"

#include <QDir>
#include <QLocale>
#include <QWebEngineDownloadRequest>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace orvika::browser {

DownloadList::DownloadList(QObject* parent)
    : QObject(parent)
{
}

void DownloadList::add(QWebEngineDownloadRequest* download)
{
    Entry entry;
    entry.name = plainText(download->downloadFileName());
    entry.path = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    m_entries.prepend(entry);
    m_requests.prepend(download);
    if (m_entries.size() > kKept) {
        m_entries.removeLast();
        m_requests.removeLast();
    }
    // The bare pointer is good whenever this runs, because the request is itself the sender of the
    // signals.
    const auto updated = [this, download] { update(download); };
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, updated);
    connect(download, &QWebEngineDownloadRequest::totalBytesChanged, this, updated);
    connect(download, &QWebEngineDownloadRequest::stateChanged, this, updated);
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, updated);
    update(download);
}

void DownloadList::update(QWebEngineDownloadRequest* download)
{
    const qsizetype index = m_requests.indexOf(download);
    // A request that add has pushed off the end of the lists still sends its signals; they end
    // here.
    if (index < 0)
        return;
    Entry& entry = m_entries[index];
    entry.received = download->receivedBytes();
    // A size of zero is stored as unknown too, so downloadEntryText, which divides by total, never
    // meets a zero.
    entry.total = download->totalBytes() > 0 ? download->totalBytes() : -1;
    switch (download->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        entry.state = State::Done;
        break;
    case QWebEngineDownloadRequest::DownloadInterrupted:
        entry.state = State::Failed;
        entry.failure = downloadFailure(*download).value_or(u"ошибка загрузки"_s);
        break;
    case QWebEngineDownloadRequest::DownloadCancelled:
        // The engine reports a folder it could not make as a cancel the user never asked for.
        if (const std::optional<QString> failure = downloadFailure(*download)) {
            entry.state = State::Failed;
            entry.failure = *failure;
        } else {
            entry.state = State::Cancelled;
        }
        break;
    default:
        entry.state = State::Running;
        break;
    }
    emit changed();
}

std::optional<int> DownloadList::runningPercent() const
{
    qint64 received = 0;
    qint64 total = 0;
    bool running = false;
    for (const Entry& entry : m_entries) {
        if (entry.state != State::Running)
            continue;
        running = true;
        // One running download of unknown size makes the whole percentage unknown, whatever the
        // others have reached.
        if (entry.total < 0)
            return -1;
        received += entry.received;
        total += entry.total;
    }
    if (!running)
        return std::nullopt;
    // Bytes are summed before dividing, so large files weigh more: 30 of 100 and 50 of 300 bytes
    // give 8000 / 400 = 20. More bytes than announced still give 100.
    return total > 0 ? int(std::clamp<qint64>(received * 100 / total, 0, 100)) : -1;
}

void DownloadList::cancel(qsizetype index)
{
    // The index comes from outside and may be stale; an entry that has already ended keeps its
    // state.
    if (index < 0 || index >= m_requests.size() || m_entries.at(index).state != State::Running)
        return;
    if (QWebEngineDownloadRequest* download = m_requests.at(index))
        cancelAsTheUserAsked(*download);
}

QString readableSize(qint64 bytes)
{
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    if (bytes < 1024)
        return u"%1 байт"_s.arg(bytes);
    const std::array units{u"КБ"_s, u"МБ"_s, u"ГБ"_s};
    double size = double(bytes) / 1024.0;
    std::size_t unit = 0;
    // 5242880 bytes enter as 5120, are divided once more and come out as "5,0 МБ". The last unit
    // has no upper limit.
    while (size >= 1024.0 && unit + 1 < units.size()) {
        size /= 1024.0;
        ++unit;
    }
    return russian.toString(size, 'f', 1) + u' ' + units.at(unit);
}

QString downloadEntryText(const DownloadList::Entry& entry)
{
    switch (entry.state) {
    case DownloadList::State::Running:
        if (entry.total < 0)
            return u"%1 — %2"_s.arg(entry.name, readableSize(entry.received));
        return u"%1 — %2 из %3 (%4 %)"_s.arg(entry.name, readableSize(entry.received), readableSize(entry.total))
            .arg(entry.received * 100 / entry.total);
    case DownloadList::State::Done:
        return u"%1 — %2, загружен"_s.arg(entry.name, readableSize(entry.received));
    case DownloadList::State::Failed:
        return u"%1 — не загружен: %2"_s.arg(entry.name, entry.failure);
    case DownloadList::State::Cancelled:
        return u"%1 — отменён"_s.arg(entry.name);
    }
    return entry.name;
}

} // namespace orvika::browser
