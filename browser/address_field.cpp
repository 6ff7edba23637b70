#include "address_field.h"

#include "elided_text.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvika::browser {

AddressField::AddressField(QWidget* parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (!isReadOnly())
            emit addressTyped(text().trimmed());
    });
}

void AddressField::setTypable(bool typable)
{
    setReadOnly(!typable);
}

void AddressField::setAddress(const QString& address)
{
    // The same text again repaints nothing: a page that commits at the address the line
    // already shows costs the window no frame while the page is still loading.
    if (address == m_address)
        return;
    m_address = address;
    refresh();
}

void AddressField::follow(QWebEnginePage* page)
{
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (url.scheme() != u"data"_s)
            showUrl(url, true);
    });
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& loading) {
        if (loading.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            showUrl(loading.url(), false);
        else if (loading.status() == QWebEngineLoadingInfo::LoadStoppedStatus)
            setAddress(m_shown); // a load that was stopped leaves the page as it was
    });
}

void AddressField::showUrl(const QUrl& url, bool loaded)
{
    m_shown = url.toDisplayString();
    setAddress(m_shown);
    emit addressShown(url, loaded);
}

void AddressField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_selectOnRelease = event->reason() == Qt::MouseFocusReason;
    refresh();
}

void AddressField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    m_selectOnRelease = false;
    // A context menu takes the focus for a moment, the user may be copying from it; a box or
    // another window takes it from the whole window, and the typing goes on when it comes back.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        giveBackAddress();
}

void AddressField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !isReadOnly() && isModified()) {
        giveBackAddress();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void AddressField::giveBackAddress()
{
    setModified(false);
    refresh();
}

void AddressField::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (std::exchange(m_selectOnRelease, false) && !hasSelectedText())
        selectAll();
}

void AddressField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    if (!hasFocus())
        refresh();
}

void AddressField::refresh()
{
    // What the user is typing is theirs until they give it up.
    if (hasFocus() && isModified())
        return;
    if (hasFocus()) {
        setText(m_address);
        selectAll();
        setToolTip(QString());
        return;
    }
    setText(elideWithToolTip(*this, m_address, textRoom()));
    setCursorPosition(0);
}

int AddressField::textRoom() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this) - textMargins();
    // A line edit keeps two pixels clear on either side of its text, and one for the cursor.
    return std::max(0, contents.width() - 5);
}

} // namespace orvika::browser
