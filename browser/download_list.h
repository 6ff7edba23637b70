#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWebEngineDownloadRequest;

namespace orvika::browser {

// The downloads of this run, newest first, as the header's downloads button lists them: the
// pane's and its separate windows' alike. An entry outlives the engine's request for it, so a
// finished download stays listed with what became of it.
class DownloadList final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadList)

public:
    enum class State {
        Running,
        Done,
        Failed,
        Cancelled,
    };

    struct Entry
    {
        QString name;
        QString path;
        qint64 received = 0;
        qint64 total = -1; // unknown
        State state = State::Running;
        QString failure; // why, in words for the user, when Failed
    };

    static constexpr qsizetype kKept = 20;

    explicit DownloadList(QObject* parent = nullptr);

    // Follows a download the user gave a place.
    void add(QWebEngineDownloadRequest* download);
    const QList<Entry>& entries() const { return m_entries; }

    // The running downloads together, in percent; -1 while one's size is unknown; nothing
    // while none runs.
    std::optional<int> runningPercent() const;

    // Stops the download of entry `index` when it still runs; what it had written goes.
    void cancel(qsizetype index);

signals:
    void changed();

private:
    void update(QWebEngineDownloadRequest* download);

    QList<Entry> m_entries;
    QList<QPointer<QWebEngineDownloadRequest>> m_requests; // beside m_entries, index for index
};

// One entry as the list says it: "отчёт.pdf — 2,1 из 20,0 МБ (10 %)", "отчёт.pdf — 20,0 МБ,
// загружен", "отчёт.pdf — не загружен: на диске нет места", "отчёт.pdf — отменён".
QString downloadEntryText(const DownloadList::Entry& entry);

// A size in the units a person reads: "640 байт", "12,5 КБ", "20,0 МБ", "1,2 ГБ".
QString readableSize(qint64 bytes);

} // namespace orvika::browser
