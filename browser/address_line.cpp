/*
 * Joins an address field and a protection label in one row and keeps the two in step. Addresses
 * come either from a followed page, through the field's signal, or from a direct call that sets
 * both parts.
 */
#include "address_line.h"

#include "address_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace orvika::browser {

AddressLine::AddressLine(QWidget* parent)
    : QWidget(parent)
    , m_address(new AddressField(this))
    , m_protection(new QLabel(this))
{
    setObjectName(u"addressLine"_s);
    m_address->setObjectName(u"address"_s);
    m_address->setFocusPolicy(Qt::ClickFocus);
    m_protection->setObjectName(u"protection"_s);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_protection);
    layout->addWidget(m_address, 1);

    // The field's setAddress emits nothing, so this connection serves followed pages only; setUrl
    // and setFailedUrl update the label themselves.
    connect(m_address, &AddressField::addressShown, this, &AddressLine::setProtection);
}

void AddressLine::follow(QWebEnginePage* page)
{
    m_address->follow(page);
}

void AddressLine::setUrl(const QUrl& url)
{
    m_address->setAddress(url.toDisplayString());
    setProtection(url, true);
}

void AddressLine::setFailedUrl(const QUrl& url)
{
    m_address->setAddress(url.toDisplayString());
    setProtection(url, false);
}

void AddressLine::setProtection(const QUrl& url, bool loaded)
{
    m_protection->setText(loaded && url.scheme() == u"https"_s ? u"защищено"_s : u"не защищено"_s);
}

QString AddressLine::address() const
{
    return m_address->address();
}

QString AddressLine::protection() const
{
    return m_protection->text();
}

} // namespace orvika::browser
