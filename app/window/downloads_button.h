#pragma once

#include <QPushButton>

#include <memory>

class QMenu;

namespace orvika::browser {
class DownloadList;
} // namespace orvika::browser

namespace orvika::app {

// The header's button for this run's downloads: hidden until the first one, the running
// downloads' progress on its caption, and a menu of them, newest first, each with what can be
// done with it ("Отменить" while it runs; "Открыть" and "Показать в папке" once it is saved).
class DownloadsButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadsButton)

public:
    DownloadsButton(browser::DownloadList* downloads, QWidget* parent);
    ~DownloadsButton() override;

    static QString caption(const browser::DownloadList& downloads);

private:
    void rebuildSoon();
    void rebuild();
    // Hands a file or a folder to the desktop; a box says so when nothing opens it.
    void openThroughDesktop(const QString& path, const QString& name);

    browser::DownloadList* m_downloads;
    std::unique_ptr<QMenu> m_menu;
    bool m_rebuildPending = false;
};

} // namespace orvika::app
