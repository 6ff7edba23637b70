#pragma once

#include "page_script.h"
#include "site_origins.h"

#include <QObject>
#include <QString>
#include <QUrl>

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace orvika::automation {

class BrowserPane;
class StepTimer;

// The controls of the window that the sign-in steps read and change.
struct SignInControls
{
    BrowserPane* pane = nullptr;
    QLineEdit* address = nullptr;           // where the open-site step goes
    QAbstractButton* automatic = nullptr;   // whether each step arms the next one's timer
    QWidget* entryLinkButton = nullptr;
    QWidget* fillButton = nullptr;
    QWidget* submitButton = nullptr;
    StepTimer* entryLinkTimer = nullptr;
    StepTimer* fillTimer = nullptr;
    StepTimer* submitTimer = nullptr;
    StepTimer* notificationTimer = nullptr; // armed by a successful submit step
};

// The four sign-in steps and their timers. Each page step is one script in the page; what
// follows from it (timers, buttons) happens when its answer arrives, and only when it found
// its element. A step that fails in the page ends silently with what it did left done.
class SignInSequence final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignInSequence)

public:
    enum class Step { EntryLink, Fill, Submit };
    Q_ENUM(Step)

    SignInSequence(const SignInControls& controls, const QUrl& homeUrl, QObject* parent = nullptr);

    // The URL field's address as last loaded or saved: with the home address, it names the
    // site that may receive the credentials.
    void setSiteAddress(const QString& address);
    const SiteOrigins& siteOrigins() const { return m_origins; }

    // Throws, for the error box, when the URL field names no http or https page.
    void openSite();
    void clickEntryLink();
    // Only a document of the site gets the credentials: the pane's address and the
    // document's own are checked in the program before any script holds them, and the
    // script checks once more right before each write.
    void fillCredentials();
    void submit();
    // The submit that entering the pane runs: only the site's sign-in form, never any other
    // form of the page.
    void submitOnEntering();

    void entryLinkTick();
    void fillTick();
    void submitTick();

signals:
    // A page step's answer arrived and its follow-up is done; `found` tells whether it found
    // its element (for the fill step: the password input, on the site).
    void stepFinished(orvika::automation::SignInSequence::Step step, bool found);

private:
    bool isAutomatic() const;
    void tick(StepTimer* timer, void (SignInSequence::*step)());
    void runPageStep(Step step, const QString& scriptName, const QJsonObject& args, void (SignInSequence::*followUp)(),
                     const SecretArguments& secrets = {});
    bool paneIsOnSite() const;
    void typeCredentials();
    void afterEntryLink();
    void afterFill();
    void afterSubmit();

    SignInControls m_controls;
    QUrl m_homeUrl;
    SiteOrigins m_origins;
};

} // namespace orvika::automation
