#pragma once

#include "site_predicate.h"

#include <QObject>
#include <QString>
#include <QUrl>

class QWebEngineLoadingInfo;
class QWebEnginePage;

namespace orvika::browser {

// A page of the site that does not load is replaced by one of ours, in Russian, that names
// the address and the reason and offers to load it again. Pages of any other address keep
// the engine's own error page.
class LoadErrorPage final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoadErrorPage)

public:
    static constexpr QStringView kRetryCaption = u"Повторить";

    LoadErrorPage(QWebEnginePage* page, SitePredicate isSitePage);

    // The page's markup: "Сайт недоступен: <reason>", the address, and the button that loads
    // the address again.
    static QString html(const QUrl& address, const QString& reason);
    // The same page under another heading, for other ways a page fails to show.
    static QString htmlWithHeading(const QString& heading, const QUrl& address);

signals:
    // The page of ours took the failed address's place.
    void shown(const QUrl& address, const QString& reason);

private:
    void onLoadingChanged(const QWebEngineLoadingInfo& info);

    QWebEnginePage* m_page;
    SitePredicate m_isSitePage;
};

} // namespace orvika::browser
