/*
 * Mirrors the download list in a button and its menu. Each change signal from the list goes to
 * rebuildSoon(), which queues a single rebuild() on the event loop; rebuild() then makes the
 * caption, the visibility and the whole menu anew from the entries. The menu's actions either call
 * back into the list to cancel or hand a saved path to the desktop.
 */
#include "downloads_button.h"

#include "error_box.h"

#include <browser/download_list.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QUrl>

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvika::app {

namespace {

// The widest an entry of the menu gets, in pixels.
constexpr int kEntryWidth = 420;

} // namespace

DownloadsButton::DownloadsButton(browser::DownloadList* downloads, QWidget* parent)
    : QPushButton(parent)
    , m_downloads(downloads)
    , m_menu(std::make_unique<QMenu>())
{
    // setMenu() does not take ownership: the menu has no parent and m_menu deletes it.
    setMenu(m_menu.get());
    hide();
    connect(m_downloads, &browser::DownloadList::changed, this, &DownloadsButton::rebuildSoon);
    rebuild();
}

// Defined here because deleting the menu needs the complete QMenu, which the header only declares.
DownloadsButton::~DownloadsButton() = default;

QString DownloadsButton::caption(const browser::DownloadList& downloads)
{
    const std::optional<int> percent = downloads.runningPercent();
    if (!percent)
        return u"Загрузки"_s;
    // No value means the plain caption, a negative one progress without a number, and 42 gives
    // "Загрузки 42 %".
    return *percent < 0 ? u"Загрузки…"_s : u"Загрузки %1 %"_s.arg(*percent);
}

void DownloadsButton::rebuildSoon()
{
    // Progress comes many times a second, and an entry's own action may be what changed it.
    if (std::exchange(m_rebuildPending, true))
        return;
    QMetaObject::invokeMethod(this, &DownloadsButton::rebuild, Qt::QueuedConnection);
}

void DownloadsButton::rebuild()
{
    // Cleared first, so that a change signalled from here on queues another rebuild instead of
    // being dropped.
    m_rebuildPending = false;
    const QList<browser::DownloadList::Entry>& entries = m_downloads->entries();
    setVisible(!entries.isEmpty());
    setText(caption(*m_downloads));
    m_menu->clear();
    const QFontMetrics metrics(m_menu->font());
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const browser::DownloadList::Entry& entry = entries.at(index);
        // A single "&" in a menu text marks a shortcut letter, so each is doubled to show as
        // itself. Doubling comes after the eliding, which could otherwise cut a pair in two and
        // would measure the extra characters.
        const QString text =
            metrics.elidedText(browser::downloadEntryText(entry), Qt::ElideMiddle, kEntryWidth).replace(u'&', u"&&"_s);
        using State = browser::DownloadList::State;
        if (entry.state == State::Running) {
            QMenu* actions = m_menu->addMenu(text);
            connect(actions->addAction(u"Отменить"_s), &QAction::triggered, m_downloads,
                    [downloads = m_downloads, index] { downloads->cancel(index); });
        } else if (entry.state == State::Done) {
            QMenu* actions = m_menu->addMenu(text);
            // The entry is captured by value, so the action does not depend on a reference into
            // the list, which may have changed by the time it is chosen.
            connect(actions->addAction(u"Открыть"_s), &QAction::triggered, this,
                    [this, entry] { openThroughDesktop(entry.path, entry.name); });
            connect(actions->addAction(u"Показать в папке"_s), &QAction::triggered, this,
                    [this, entry] { openThroughDesktop(QFileInfo(entry.path).absolutePath(), entry.name); });
        } else {
            m_menu->addAction(text)->setEnabled(false);
        }
    }
}

void DownloadsButton::openThroughDesktop(const QString& path, const QString& name)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        showErrorBox(window(), u"Не удалось открыть «%1»: рабочий стол не предложил для него программу"_s.arg(name));
}

} // namespace orvika::app
