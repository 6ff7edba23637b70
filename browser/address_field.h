#pragma once

#include <QLineEdit>

class QUrl;
class QWebEnginePage;

namespace orvika::browser {

// A line with a page's address, which the user can select and copy, and, once made typable,
// type another address into: Enter asks for it (addressTyped), Esc or leaving the line gives
// back the page's address. A line edit does not shorten its text by itself: without the
// focus this one shows as much of the address as fits, ending with "…", and the whole of it
// as its tooltip; with the focus it shows the whole address, selected.
class AddressField final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddressField)

public:
    explicit AddressField(QWidget* parent = nullptr);

    // Read-only until then.
    void setTypable(bool typable);

    // The page's address; text the user is typing stays until Enter, Esc or leaving the line.
    void setAddress(const QString& address);
    // The whole address, however much of it shows.
    const QString& address() const { return m_address; }

    // Shows the page's address from now on: that of each page it goes to, and that of a page
    // that failed to load. The program's own page about a refused certificate has no address
    // of its own: the line keeps the one that failed. An address set meanwhile (where the
    // program sends the page) gives way to the last one shown when its load is stopped.
    void follow(QWebEnginePage* page);

signals:
    // Enter in a typable line, with the text as typed.
    void addressTyped(const QString& text);
    // The line shows `url` now: a page that loaded from it, or, without `loaded`, one that
    // failed to.
    void addressShown(const QUrl& url, bool loaded);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showUrl(const QUrl& url, bool loaded);
    void refresh();
    // Drops what the user typed: the line shows the page's address again.
    void giveBackAddress();
    int textRoom() const;

    QString m_address;
    // The address of the last page that loaded or failed to, as the followed page reported it.
    QString m_shown;
    // A click gave the focus: its release selects the whole address, as in a browser, unless
    // the user dragged over a part of it.
    bool m_selectOnRelease = false;
};

} // namespace orvika::browser
