#pragma once

#include "local_test_site.h"
#include "pane_waits.h"
#include <browser/address_field.h>
#include <browser/browser_habits.h>
#include <browser/browser_pane.h>
#include <browser/find_box.h>
#include <browser/spelling.h>
#include <browser/zoom_and_permission_store.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWidget>

#include <memory>

namespace orvika::testing {

// A permission question the pane's habits asked.
struct Question
{
    QWidget* window;
    QString origin;
    QString what;
};

// A pane with its habits in a window of its own, under a button and the pane's address line
// as the main window's header has them; the pane's keys count in the whole window. Given a
// folder, its profile keeps its data there, as the program's profile does, so that a second
// one on the same folder is the program after a restart; otherwise it keeps nothing on disk.
struct Browser
{
    // The site is the local test site's origin unless `isSitePage` says otherwise.
    explicit Browser(const LocalTestSite& site, const QString& storage = {},
                     browser::PermissionAnswer answer = browser::PermissionAnswer::Allow,
                     browser::SitePredicate isSitePage = {})
        : profile(storage.isEmpty() ? std::make_unique<QWebEngineProfile>()
                                    : std::make_unique<QWebEngineProfile>(QStringLiteral("habits")))
    {
        if (!storage.isEmpty())
            profile->setPersistentStoragePath(storage);
        browser::enableSpelling(profile.get());
        store = browser::ZoomAndPermissionStore::forProfile(*profile, &window);
        button = new QPushButton(QStringLiteral("Кнопка"), &window);
        address = new browser::AddressField(&window);
        pane = new browser::BrowserPane(profile.get(), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        layout->addWidget(address);
        layout->addWidget(pane);
        const QUrl home = site.url();
        if (!isSitePage) {
            isSitePage = [home](const QUrl& url) {
                return url.scheme() == home.scheme() && url.host() == home.host() && url.port() == home.port();
            };
        }
        habits = new browser::BrowserHabits(pane, {&window, address}, isSitePage, store,
                                            [this, answer](QWidget* over, const QString& origin, const QString& what) {
                                                questions.append({over, origin, what});
                                                return answer;
                                            });
        window.resize(800, 600);
        window.show();
    }

    ~Browser()
    {
        // Qt 6.4 keeps the widget that took the last mouse press in a static pointer. After a
        // page's menu has opened under the held right button, that pointer's hold on the page's
        // widget is let go twice, when the widget goes and again at the process's exit, and
        // the second time corrupts the heap (in one run in three to eight). A last press on a
        // widget that stays keeps the page's widget out of it.
        if (window.isVisible())
            QTest::mouseClick(button, Qt::LeftButton);
        delete pane;
        profile.reset();
    }

    // Puts the keyboard focus into the page, where the user's keys go.
    bool focusPage()
    {
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        pane->setFocus(Qt::OtherFocusReason);
        return QTest::qWaitFor([this] { return pageWidget() != nullptr; }, kPageTimeoutMs);
    }

    QWidget* pageWidget() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && pane->isAncestorOf(focus) ? focus : nullptr;
    }

    QVariant read(const QString& body) const { return runStepAndWait(*pane, body).value; }

    // Right-clicks into the page until its menu shows: the engine drops a click that comes
    // before the page's first frame.
    QMenu* openMenuAt(QPoint at)
    {
        QMenu* menu = nullptr;
        const auto shown = [&menu] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr;
        };
        const bool opened = QTest::qWaitFor(
            [&] {
                QTest::mouseClick(pageWidget(), Qt::RightButton, {}, at);
                return QTest::qWaitFor(shown, 1000);
            },
            kPageTimeoutMs);
        return opened ? menu : nullptr;
    }

    browser::FindBox* findBox() const { return pane->findChild<browser::FindBox*>(); }

    QWidget window;
    std::unique_ptr<QWebEngineProfile> profile;
    browser::ZoomAndPermissionStore* store = nullptr;
    QPushButton* button = nullptr;
    browser::AddressField* address = nullptr;
    browser::BrowserPane* pane = nullptr;
    browser::BrowserHabits* habits = nullptr;
    QList<Question> questions;
};

} // namespace orvika::testing
