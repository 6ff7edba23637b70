/*
 * Drives a web page by scripts and handles what the page sets off: popups, downloads, focus and a
 * renderer that ends. navigate() loads an address, and runStep() sends a script and reports its
 * outcome later through a callback. Popups opened by the page, or by another popup, join m_popups,
 * which also decides whose downloads are handled here. The destructor raises m_destroying before
 * it takes the pages down, since script callbacks still arrive then and check it.
 */
#include "browser_pane.h"

#include "popup_window.h"
#include "silent_page.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace orvika::automation {

namespace {

bool isInside(const QWidget* widget, const QWidget* container)
{
    // isAncestorOf() leaves out the widget itself, hence the comparison; null, which focusChanged
    // gives when no widget has the focus, counts as outside.
    return widget && (widget == container || container->isAncestorOf(widget));
}

} // namespace

BrowserPane::BrowserPane(QWebEngineProfile* profile, QWidget* parent)
    : QWebEngineView(parent)
{
    // The pane takes part in the window's Tab order like any other control.
    setFocusPolicy(Qt::StrongFocus);
    setPage(new SilentPage(profile, [this](QWebEnginePage::WebWindowType) { return openPopupWindow(); }, this));

    connect(page(), &QWebEnginePage::loadStarted, this, [this] { m_loading = true; });
    connect(page(), &QWebEnginePage::loadFinished, this, [this] {
        m_loading = false;
        m_hasDocument = true;
    });
    connect(page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                onRenderProcessTerminated(status);
            });
    connect(profile, &QWebEngineProfile::downloadRequested, this, &BrowserPane::onDownloadRequested);
    connect(qApp, &QApplication::focusChanged, this, &BrowserPane::onFocusChanged);

    m_chooseSaveLocation = [this](const QString& suggestedPath) {
        return QFileDialog::getSaveFileName(window(), QString(), suggestedPath);
    };
}

BrowserPane::~BrowserPane()
{
    // Pending script results arrive, empty, while the page goes down; nobody may act on them.
    m_destroying = true;
    // The popups' callbacks capture this pane, so they go while it is whole; an entry already null
    // is deleted without effect.
    for (const QPointer<PopupWindow>& popup : std::as_const(m_popups))
        delete popup.data();
    // Left to the base class, the page would go after this class's members, m_destroying among
    // them.
    delete page();
}

void BrowserPane::navigate(const QString& address)
{
    // Blanks around the address are no part of it; the settings file drops them too.
    const QUrl url(address.trimmed());
    // A host name without a scheme parses as a relative URL and is refused; the throw comes before
    // load(), so the current page stays.
    if (url.isEmpty() || !url.isValid() || url.isRelative())
        throw std::runtime_error(QStringLiteral("'%1' is not a web address").arg(address).toStdString());
    load(url);
}

void BrowserPane::runStep(const QString& body, const QJsonObject& args, QObject* context,
                          StepCallback done)
{
    QPointer<BrowserPane> pane(this);
    QPointer<QObject> owner(context);
    page()->runJavaScript(composeStepScript(body, args), QWebEngineScript::ApplicationWorld,
                          [pane, owner, done = std::move(done)](const QVariant& result) {
                              // done is not called at all once the pane or the context is gone, so
                              // a caller must not wait for it then.
                              if (!pane || pane->m_destroying || !owner)
                                  return;
                              done(readStepOutcome(result));
                          });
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

QWebEnginePage* BrowserPane::openPopupWindow()
{
    m_popups.removeAll(nullptr);
    auto* popup = new PopupWindow(page()->profile(), [this](QWebEnginePage::WebWindowType) {
        return openPopupWindow();
    });
    m_popups.append(popup);
    emit popupOpened(popup);
    popup->show();
    // The engine loads the popup's content into the page returned here.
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

void BrowserPane::onFocusChanged(QWidget* old, QWidget* now)
{
    // Re-activating the window hands the focus back from nowhere (old is null); only a move
    // from another control of this window counts as entering the pane.
    if (!old || !isInside(now, this) || isInside(old, this) || old->window() != window())
        return;
    emit entered();
}

void BrowserPane::onDownloadRequested(QWebEngineDownloadRequest* download)
{
    // The signal is the profile's, so downloads of other views that share it come here too and are
    // left untouched.
    if (!isOwnPage(download->page()))
        return;
    const QString suggested = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    const QString chosen = m_chooseSaveLocation ? m_chooseSaveLocation(suggested) : QString();
    // Empty means a cancelled dialog or no chooser set; both cancel the download.
    if (chosen.isEmpty()) {
        download->cancel();
        return;
    }
    // A chosen /tmp/a.pdf becomes directory /tmp and name a.pdf, both set before accept(), after
    // which they can no longer change.
    const QFileInfo target(chosen);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    download->accept();
}

void BrowserPane::onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status)
{
    // Cleared here too, so that a load cut short does not count as running.
    m_loading = false;
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    // Reload from the event loop: the engine is still tearing the old renderer down here.
    QTimer::singleShot(0, this, [this] { triggerPageAction(QWebEnginePage::Reload); });
}

} // namespace orvika::automation
