#pragma once

#include <QList>
#include <QObject>
#include <QUrl>
#include <QWebEnginePage>

#include <chrono>

namespace orvika::browser {

// A page whose renderer ends abnormally is loaded again, as the user would. One that keeps
// ending it is not loaded again and again, a blank pane showing all the while: after a few
// reloads in a short while a page of ours says so and offers to try again.
class CrashedPage final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CrashedPage)

public:
    static constexpr int kReloads = 3;
    static constexpr std::chrono::seconds kWhile{60};
    static constexpr QStringView kHeading = u"Страница аварийно завершилась";

    explicit CrashedPage(QWebEnginePage* page);

signals:
    // The page of ours took the crashed page's place.
    void shown(const QUrl& address);

private:
    void onTerminated(QWebEnginePage::RenderProcessTerminationStatus status);

    QWebEnginePage* m_page;
    QList<std::chrono::steady_clock::time_point> m_reloads; // in the last kWhile, oldest first
};

} // namespace orvika::browser
