#pragma once

#include "download_burst.h"
#include "download_list.h"
#include "page_script.h"
#include "pane_page.h"

#include <QList>
#include <QPointer>
#include <QWebEngineView>

#include <functional>

class QWebEngineDownloadRequest;
class QWebEngineProfile;

namespace orvika::browser {

class PopupWindow;

// The browser pane of the main window. Everything the program does to a page goes through
// here: navigating, the document-complete test and the page steps, each of which runs as one
// script in the application's isolated world.
class BrowserPane final : public QWebEngineView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrowserPane)

public:
    using StepCallback = std::function<void(const StepOutcome&)>;
    using SaveLocationChooser = std::function<QString(const QString& suggestedPath)>;

    explicit BrowserPane(QWebEngineProfile* profile, QWidget* parent = nullptr);
    ~BrowserPane() override;

    // Starts loading the address and returns at once, having said where it goes
    // (navigating). Only http and https pages open: throws for any other address, and for
    // text that is no absolute address.
    void navigate(const QUrl& url);
    void navigate(const QString& address);

    // True once a document has been loaded and no load is under way. Read afresh, no waiting.
    bool isDocumentComplete() const { return m_hasDocument && !m_loading; }

    // Runs one step in the top document: `body` is a function body that receives the element
    // operations as `dom` and the JSON-encoded `args` as `args`. `done` gets what the body
    // returned, or the failure; it is dropped when `context` or the pane is gone by then.
    // With secrets among the arguments, the script's text is wiped once the engine has it.
    void runStep(const QString& body, const QJsonObject& args, QObject* context, StepCallback done,
                 const SecretArguments& secrets = {});

    // The separate windows that the pages opened and that are still open.
    QList<PopupWindow*> popupWindows() const;

    // Where a download is saved; by default the standard save dialog asks the user. It is
    // offered the file's own name, made safe (safeDownloadName), in the user's Downloads
    // folder, which is made when missing.
    void setSaveLocationChooser(SaveLocationChooser chooser);

    // Whether a reload that would post a form again may go, asked in the pane and in its
    // separate windows. Without a question, such a reload never goes.
    void setResendQuestion(FormResendGuard::Question ask);

    // While the pane shows an address the rule picks, the links and scripts of its page that
    // ask for a new window load their page in the pane instead. Separate windows keep theirs.
    void setKeepsNewWindows(PanePage::KeepsNewWindows rule);

    // Which pages are the site's, in the pane and in its separate windows: a credentials post
    // is redirected only among them.
    void setSiteRule(SitePredicate isSitePage);
    // Whether links and new windows that lead to other sites open in the program (as separate
    // windows or in the pane) rather than in the desktop's default browser, which is the
    // default: this engine gets no security fixes of its own, the desktop's browser does.
    void setForeignSitesInProgram(bool inProgram);

    // Once the load now under way has ended with a page in the pane, its history keeps that
    // page alone, so that Back leads nowhere. A load that was stopped forgets nothing.
    void forgetHistoryOnceLoaded();

    // The downloads of this run that the user gave a place, its separate windows' too.
    DownloadList* downloads() const { return m_downloads; }

signals:
    // The program itself, not a page, sent the pane to `url`, which may be shown as where the
    // pane is going before anything has loaded from it.
    void navigating(const QUrl& url);
    // The user moved into the pane from another control of the same window, with Tab,
    // Backtab or a mouse click. A tab switch, a window activation, a page script's focus and
    // focus moving between the pane and widgets that belong to it are no entry.
    void entered();
    // A page opened a separate window; it is shown and about to load its first page.
    void popupOpened(orvika::browser::PopupWindow* window);
    // The site answered the post of credentials that the program wrote into the pane's page
    // with a redirect to `url`, outside the site, and the pane did not follow it.
    void credentialPostHeldBack(const QUrl& url);
    // A link or new window of a page led to another site, which went to the desktop's browser.
    void openedInDesktopBrowser(const QUrl& url);
    // A download that the user gave a place moved on: `percent` runs from 0 to 100, and is
    // -1 while the site has not said how large the file is.
    void downloadProgress(const QString& fileName, int percent);
    // A download ended: saved whole at `filePath`, or not (cancelled, or it failed).
    void downloadFinished(const QString& filePath, bool saved);
    // A download failed, after downloadFinished: `reason` in words for the user.
    void downloadFailed(const QString& fileName, const QString& reason);
    // A page started another download while the user was being asked about one of its
    // downloads, or right after: it is cancelled without a question. `count` is how many
    // so far since that question.
    void downloadsRefused(int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWebEnginePage* openPopupWindow();
    void equipPage(PanePage* page);
    bool isOwnPage(const QWebEnginePage* page) const;
    void onFocusChanged(QWidget* old, QWidget* now);
    void onDownloadRequested(QWebEngineDownloadRequest* download);
    void followDownload(QWebEngineDownloadRequest* download);

    PanePage* m_panePage = nullptr;
    bool m_loading = false;
    bool m_hasDocument = false;
    bool m_destroying = false;
    // Which widget of the pane last got the focus and how, until focusChanged has read it.
    struct FocusIn
    {
        QPointer<QWidget> widget;
        Qt::FocusReason reason = Qt::OtherFocusReason;
    };
    FocusIn m_focusIn;
    QList<QPointer<PopupWindow>> m_popups;
    SaveLocationChooser m_chooseSaveLocation;
    DownloadBurst m_downloadBurst;
    DownloadList* m_downloads;
    FormResendGuard::Question m_askResend;
    SitePredicate m_isSitePage;
    bool m_foreignSitesInProgram = false;
    QMetaObject::Connection m_historyForgetting;
};

} // namespace orvika::browser
