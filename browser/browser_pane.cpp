#include "browser_pane.h"

#include "browser_engine.h"
#include "crashed_page.h"
#include "download_failure.h"
#include "download_name.h"
#include "popup_window.h"
#include "web_address.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvika::browser {

namespace {

bool isInside(const QWidget* widget, const QWidget* container)
{
    return widget && (widget == container || container->isAncestorOf(widget));
}

// The user's Downloads folder, made when it is missing: a dialog given a folder that does
// not exist opens in the working folder instead, which is the program's own.
QDir downloadsFolder()
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (path.isEmpty())
        path = QDir::homePath();
    QDir folder(path);
    if (!folder.mkpath(u"."_s))
        return QDir::home();
    return folder;
}

} // namespace

BrowserPane::BrowserPane(QWebEngineProfile* profile, QWidget* parent)
    : QWebEngineView(parent)
    , m_downloads(new DownloadList(this))
{
    // The pane takes part in the window's Tab order like any other control.
    setFocusPolicy(Qt::StrongFocus);
    restrictPagesOf(*profile);
    m_panePage = new PanePage(
        profile, [this](QWebEnginePage::WebWindowType) { return openPopupWindow(); }, this);
    setPage(m_panePage);
    equipPage(m_panePage);

    connect(m_panePage->credentialPostGuard(), &CredentialPostGuard::postHeldBack, this,
            &BrowserPane::credentialPostHeldBack);
    connect(page(), &QWebEnginePage::loadStarted, this, [this] { m_loading = true; });
    connect(page(), &QWebEnginePage::loadFinished, this, [this] {
        m_loading = false;
        m_hasDocument = true;
    });
    connect(page(), &QWebEnginePage::renderProcessTerminated, this, [this] { m_loading = false; });
    new CrashedPage(page());
    connect(profile, &QWebEngineProfile::downloadRequested, this, &BrowserPane::onDownloadRequested);
    connect(qApp, &QApplication::focusChanged, this, &BrowserPane::onFocusChanged);
    // The focus goes to the engine's own widgets inside the pane, which come and go with
    // the pages; how it came there is read from their focus events as they pass.
    qApp->installEventFilter(this);

    m_chooseSaveLocation = [this](const QString& suggestedPath) {
        return QFileDialog::getSaveFileName(window(), QString(), suggestedPath);
    };
}

BrowserPane::~BrowserPane()
{
    // Pending script results arrive, empty, while the page goes down; nobody may act on them.
    m_destroying = true;
    for (const QPointer<PopupWindow>& popup : std::as_const(m_popups))
        delete popup.data();
    delete page();
}

void BrowserPane::navigate(const QUrl& url)
{
    if (!isWebAddress(url))
        throw std::runtime_error(notAWebAddressMessage(url.toString()).toStdString());
    load(url);
    emit navigating(url);
}

void BrowserPane::navigate(const QString& address)
{
    const QUrl url(address.trimmed());
    if (!isWebAddress(url))
        throw std::runtime_error(notAWebAddressMessage(address).toStdString());
    navigate(url);
}

void BrowserPane::runStep(const QString& body, const QJsonObject& args, QObject* context, StepCallback done,
                          const SecretArguments& secrets)
{
    if (!secrets.empty())
        m_panePage->credentialPostGuard()->credentialsWritten();
    QPointer<BrowserPane> pane(this);
    QPointer<QObject> owner(context);
    runPageStep(
        *page(), body, args,
        [pane, owner, done = std::move(done)](const StepOutcome& outcome) {
            if (!pane || pane->m_destroying || !owner)
                return;
            done(outcome);
        },
        secrets);
}

QList<PopupWindow*> BrowserPane::popupWindows() const
{
    QList<PopupWindow*> windows;
    for (const QPointer<PopupWindow>& popup : m_popups) {
        if (popup)
            windows.append(popup.data());
    }
    return windows;
}

void BrowserPane::setSaveLocationChooser(SaveLocationChooser chooser)
{
    m_chooseSaveLocation = std::move(chooser);
}

void BrowserPane::setResendQuestion(FormResendGuard::Question ask)
{
    m_askResend = std::move(ask);
    m_panePage->setResendQuestion(m_askResend);
    for (const QPointer<PopupWindow>& popup : std::as_const(m_popups)) {
        if (popup)
            popup->page()->setResendQuestion(m_askResend);
    }
}

void BrowserPane::setKeepsNewWindows(PanePage::KeepsNewWindows rule)
{
    m_panePage->setKeepsNewWindows(std::move(rule));
}

void BrowserPane::setSiteRule(SitePredicate isSitePage)
{
    m_isSitePage = std::move(isSitePage);
    equipPage(m_panePage);
    for (const QPointer<PopupWindow>& popup : std::as_const(m_popups)) {
        if (popup)
            equipPage(popup->page());
    }
}

void BrowserPane::setForeignSitesInProgram(bool inProgram)
{
    m_foreignSitesInProgram = inProgram;
    setSiteRule(m_isSitePage);
}

void BrowserPane::equipPage(PanePage* page)
{
    page->setSiteRule(m_isSitePage);
    if (m_foreignSitesInProgram) {
        page->setForeignSiteOpener({});
        return;
    }
    page->setForeignSiteOpener([this](const QUrl& address) {
        // Only http and https reach the desktop's handler: the page checked the address.
        QDesktopServices::openUrl(address);
        emit openedInDesktopBrowser(address);
    });
}

void BrowserPane::forgetHistoryOnceLoaded()
{
    const auto forget = [this](const QWebEngineLoadingInfo& loading) {
        if (loading.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            return;
        disconnect(m_historyForgetting);
        // The engine's clear keeps the entry shown now.
        if (loading.status() != QWebEngineLoadingInfo::LoadStoppedStatus)
            history()->clear();
    };
    disconnect(m_historyForgetting);
    m_historyForgetting = connect(page(), &QWebEnginePage::loadingChanged, this, forget);
}

QWebEnginePage* BrowserPane::openPopupWindow()
{
    m_popups.removeAll(nullptr);
    auto* popup = new PopupWindow(page()->profile(),
                                  [this](QWebEnginePage::WebWindowType) { return openPopupWindow(); });
    popup->page()->setResendQuestion(m_askResend);
    equipPage(popup->page());
    m_popups.append(popup);
    emit popupOpened(popup);
    popup->show();
    return popup->page();
}

bool BrowserPane::isOwnPage(const QWebEnginePage* candidate) const
{
    if (candidate == page())
        return true;
    for (const QPointer<PopupWindow>& popup : m_popups) {
        if (popup && popup->page() == candidate)
            return true;
    }
    return false;
}

bool BrowserPane::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType() && isInside(static_cast<QWidget*>(watched), this))
        m_focusIn = {static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason()};
    // A click or a key of the user's in the pane is a new wish: a download it starts is asked
    // about, whatever the page started by itself just before.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) && watched->isWidgetType()
        && isInside(static_cast<QWidget*>(watched), this))
        m_downloadBurst.userActed();
    return QWebEngineView::eventFilter(watched, event);
}

void BrowserPane::onFocusChanged(QWidget* old, QWidget* now)
{
    // Qt sends the focus event before it reports the change, so the reason is at hand.
    const FocusIn focusIn = std::exchange(m_focusIn, {});
    const Qt::FocusReason reason = focusIn.widget == now ? focusIn.reason : Qt::OtherFocusReason;
    // Re-activating the window hands the focus back from nowhere (old is null), a tab switch
    // or a page script hands it over by code: only the user's own move from another control
    // of this window counts as entering the pane. Widgets that belong to the pane (a box
    // over it) are the pane's own.
    const bool byUser = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::MouseFocusReason;
    if (!byUser || !old || !isInside(now, this) || isInside(old, this) || old->window() != window())
        return;
    emit entered();
}

void BrowserPane::onDownloadRequested(QWebEngineDownloadRequest* download)
{
    if (!isOwnPage(download->page()))
        return;
    if (!m_downloadBurst.mayAsk(download->page())) {
        download->cancel();
        emit downloadsRefused(m_downloadBurst.refuse());
        return;
    }
    const QString suggested = downloadsFolder().filePath(safeDownloadName(download->downloadFileName()));
    // The save dialog runs an event loop of its own, in which the page's next downloads come.
    m_downloadBurst.asking(download->page());
    const QString chosen = m_chooseSaveLocation ? m_chooseSaveLocation(suggested) : QString();
    m_downloadBurst.answered();
    if (chosen.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo target(chosen);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    followDownload(download);
    download->accept();
}

void BrowserPane::followDownload(QWebEngineDownloadRequest* download)
{
    m_downloads->add(download);
    const QString name = download->downloadFileName();
    // A figure only when it changes: the engine reports every chunk that arrives.
    auto lastPercent = std::make_shared<int>(-2);
    const auto report = [this, download, name, lastPercent] {
        const qint64 total = download->totalBytes();
        const int percent = total > 0 ? int(std::clamp<qint64>(download->receivedBytes() * 100 / total, 0, 100)) : -1;
        if (m_destroying || percent == *lastPercent)
            return;
        *lastPercent = percent;
        emit downloadProgress(name, percent);
    };
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, report);
    connect(download, &QWebEngineDownloadRequest::totalBytesChanged, this, report);
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
        // Downloads the pane's end cancels are nobody's news: what showed them is gone.
        if (m_destroying || !download->isFinished())
            return;
        emit downloadFinished(QDir(download->downloadDirectory()).filePath(download->downloadFileName()),
                              download->state() == QWebEngineDownloadRequest::DownloadCompleted);
        if (const std::optional<QString> failure = downloadFailure(*download))
            emit downloadFailed(download->downloadFileName(), *failure);
    });
    report();
}

} // namespace orvika::browser
