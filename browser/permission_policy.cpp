#include "permission_policy.h"

#include "zoom_and_permission_store.h"

#include <QPointer>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <algorithm>
#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace orvika::browser {

namespace {

struct Kind
{
    QWebEnginePage::Feature feature;
    QStringView key;   // how the answer is kept
    QStringView words; // how the question names it
};

// Screen capture with and without sound are asked and kept apart: a yes to the one is no
// yes to the other.
constexpr std::array kKinds{
    Kind{QWebEnginePage::Notifications, u"notifications", u"показывать уведомления"},
    Kind{QWebEnginePage::MediaVideoCapture, u"camera", u"камера"},
    Kind{QWebEnginePage::MediaAudioCapture, u"microphone", u"микрофон"},
    Kind{QWebEnginePage::MediaAudioVideoCapture, u"camera-and-microphone", u"камера и микрофон"},
    Kind{QWebEnginePage::Geolocation, u"location", u"местоположение"},
    Kind{QWebEnginePage::MouseLock, u"mouse-lock", u"захват мыши"},
    Kind{QWebEnginePage::DesktopVideoCapture, u"screen-capture", u"захват экрана"},
    Kind{QWebEnginePage::DesktopAudioVideoCapture, u"screen-and-sound-capture", u"захват экрана"},
};

const Kind* kindOf(QWebEnginePage::Feature feature)
{
    const auto* kind = std::find_if(kKinds.begin(), kKinds.end(),
                                    [feature](const Kind& candidate) { return candidate.feature == feature; });
    return kind == kKinds.end() ? nullptr : kind;
}

const Kind* kindOf(const QString& key)
{
    const auto* kind = std::find_if(kKinds.begin(), kKinds.end(),
                                    [&key](const Kind& candidate) { return candidate.key == key; });
    return kind == kKinds.end() ? nullptr : kind;
}

// Runs before any script of the page, in every frame.
constexpr auto kNoNotificationApi = R"js(
(() => {
    const refuse = () => Promise.reject(new DOMException('Notifications are not allowed', 'NotAllowedError'));
    Object.defineProperty(window, 'Notification', { value: undefined, writable: false, configurable: false });
    if (window.ServiceWorkerRegistration)
        Object.defineProperty(ServiceWorkerRegistration.prototype, 'showNotification',
                              { value: refuse, writable: false, configurable: false });
})();
)js";

} // namespace

PermissionPolicy::PermissionPolicy(QWebEnginePage* page, SitePredicate isSitePage, ZoomAndPermissionStore* store,
                                   Question ask)
    : QObject(page)
    , m_page(page)
    , m_isSitePage(std::move(isSitePage))
    , m_store(store)
    , m_ask(std::move(ask))
{
    connect(page, &QWebEnginePage::featurePermissionRequested, this, &PermissionPolicy::onRequest);
}

void PermissionPolicy::refuseEverything(QWebEnginePage* page)
{
    connect(page, &QWebEnginePage::featurePermissionRequested, page,
            [page](const QUrl& securityOrigin, QWebEnginePage::Feature feature) {
                page->setFeaturePermission(securityOrigin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    QWebEngineScript script;
    script.setName(u"orvika-no-notifications"_s);
    script.setSourceCode(QString::fromUtf8(kNoNotificationApi));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    page->scripts().insert(script);
}

QString PermissionPolicy::describe(QWebEnginePage::Feature feature)
{
    const Kind* kind = kindOf(feature);
    return kind ? kind->words.toString() : QString();
}

QString PermissionPolicy::describeKind(const QString& kind)
{
    const Kind* known = kindOf(kind);
    return known ? known->words.toString() : kind;
}

QString PermissionPolicy::originText(const QUrl& securityOrigin)
{
    // The host in its ASCII form, so that a look-alike name shows as what it is.
    return securityOrigin.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded);
}

void PermissionPolicy::onRequest(const QUrl& securityOrigin, QWebEnginePage::Feature feature)
{
    const Kind* kind = kindOf(feature);
    if (!kind || !m_isSitePage || !m_isSitePage(securityOrigin) || !m_ask) {
        m_page->setFeaturePermission(securityOrigin, feature, QWebEnginePage::PermissionDeniedByUser);
        return;
    }
    const QString origin = originText(securityOrigin);
    const QString key = kind->key.toString();
    std::optional<bool> granted = m_store->permission(origin, key);
    if (!granted) {
        // The engine answers every waiting request of the origin for this kind at once, so a
        // request made while the question is on screen needs no question of its own.
        const QString asking = origin + u'\n' + key;
        if (m_asking.contains(asking))
            return;
        m_asking.insert(asking);
        QPointer<PermissionPolicy> self(this);
        const PermissionAnswer answer = m_ask(origin, kind->words.toString());
        if (!self)
            return;
        m_asking.remove(asking);
        granted = answer == PermissionAnswer::Allow;
        // "Not now" refuses this request and keeps nothing: the engine keeps no answer of its
        // own either, so the page's next request asks again.
        if (answer != PermissionAnswer::NotNow)
            m_store->setPermission(origin, key, *granted);
    }
    m_page->setFeaturePermission(securityOrigin, feature,
                                 *granted ? QWebEnginePage::PermissionGrantedByUser
                                          : QWebEnginePage::PermissionDeniedByUser);
}

} // namespace orvika::browser
