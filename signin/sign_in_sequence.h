#pragma once

#include <browser/page_script.h>

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace orvika::browser {
class BrowserPane;
} // namespace orvika::browser

namespace orvika::signin {

class Credentials;
class DocumentWait;
class Site;
class StepTimer;

// What the sign-in works with: the pane it signs in, the site, the credentials it types, and
// what it reads off the window at the moment a step runs.
struct SignInSetup
{
    browser::BrowserPane* pane = nullptr;
    std::shared_ptr<const Site> site;
    const Credentials* credentials = nullptr;
    std::function<QString()> siteAddressText; // the URL field's text: where the open-site step goes
    std::function<bool()> isAutomatic;        // whether each step arms the next one's timer
    // Why the submit that its timer runs is held back (a sign-in the site turned down); empty
    // while it may go.
    std::function<QString()> submitHold;
    // Whether the stored password could not be read (the keyring locked): the fill then types
    // the login and leaves the page's password field as the user left it, rather than
    // emptying it.
    std::function<bool()> passwordUnread;
};

// The chain's timers that the steps arm and disarm.
struct StepTimers
{
    StepTimer* entryLink = nullptr;
    StepTimer* fill = nullptr;
    StepTimer* submit = nullptr;
    StepTimer* notification = nullptr; // armed by a successful submit step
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

    SignInSequence(SignInSetup setup, StepTimers timers, DocumentWait* documentWait, QObject* parent = nullptr);

    // Throws, for the error box, when the URL field names no http or https page.
    void openSite();
    // Opens the URL field's address in the pane by the same rules and nothing more: no timer
    // is armed and no button enabled, so no sign-in starts.
    void openSiteAddress();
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
    // Submits only the form that the fill step typed into: on a page of the site that still
    // holds the "login" and "passwd" inputs. A page that has moved on since ends the sign-in.
    void submitTick();

signals:
    // The open-site step is about to send the pane to the site's address.
    void siteOpened();
    // A page step (the entry link, the fill, the submit by button or timer) went to the page.
    void stepStarted(orvika::signin::SignInSequence::Step step);
    // A page step's answer arrived and its follow-up is done; `found` tells whether it found
    // its element (for the fill step: the password input, on the site).
    void stepFinished(orvika::signin::SignInSequence::Step step, bool found);
    // The submit step's timer found another page than the sign-in form it was armed for,
    // and clicked nothing.
    void submitInterrupted();
    // The submit step's timer held the submit back, for this reason, and clicked nothing.
    void submitHeld(const QString& why);
    // The step's own button may be pressed now: the step before it found its element.
    void stepEnabled(orvika::signin::SignInSequence::Step step);

private:
    bool isAutomatic() const;
    void tick(StepTimer* timer, void (SignInSequence::*step)());
    void runPageStep(Step step, const QString& scriptName, const QJsonObject& args, void (SignInSequence::*followUp)(),
                     const browser::SecretArguments& secrets = {});
    bool paneIsOnSite() const;
    void typeCredentials();
    void submitSignInForm();
    void interruptSubmit();
    void afterEntryLink();
    void afterFill();
    void afterSubmit();

    SignInSetup m_setup;
    StepTimers m_timers;
    DocumentWait* m_documentWait;
};

} // namespace orvika::signin
