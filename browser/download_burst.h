#pragma once

#include <QPointer>
#include <QWebEnginePage>

#include <chrono>

namespace orvika::browser {

// Which download the user is asked about: one at a time, and one of a page's burst. A page
// can start many downloads by script at once, each of which would otherwise put up its own
// save dialog, one after another or over one another.
class DownloadBurst final
{
public:
    // How long after the user answered a page's question, or after its last download was
    // refused, its next download still counts as part of the same burst.
    static constexpr std::chrono::seconds kQuiet{5};

    // Whether a download the page starts now may be asked about.
    bool mayAsk(const QWebEnginePage* page) const;
    // The question about the page's download is open until it has been answered.
    void asking(const QWebEnginePage* page);
    void answered();
    // A download is refused; answers how many since the last question was put.
    int refuse();
    // The user clicked or typed in the page: what the page starts next is no part of a burst.
    void userActed();

private:
    bool m_open = false;
    QPointer<const QWebEnginePage> m_page; // whose download was asked about last
    std::chrono::steady_clock::time_point m_lastOfBurst;
    int m_refused = 0;
};

} // namespace orvika::browser
