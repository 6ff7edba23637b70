#include "address_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace orvika::browser {

AddressLine::AddressLine(QWidget* parent)
    : QWidget(parent)
    , m_address(new QLineEdit(this))
    , m_protection(new QLabel(this))
{
    setObjectName(u"addressLine"_s);
    m_address->setObjectName(u"address"_s);
    m_address->setReadOnly(true);
    m_address->setFocusPolicy(Qt::ClickFocus);
    m_protection->setObjectName(u"protection"_s);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_protection);
    layout->addWidget(m_address, 1);
}

void AddressLine::setUrl(const QUrl& url)
{
    m_address->setText(url.toDisplayString());
    m_address->setCursorPosition(0);
    m_protection->setText(url.scheme() == u"https"_s ? u"защищено"_s : u"не защищено"_s);
}

void AddressLine::setFailedUrl(const QUrl& url)
{
    m_address->setText(url.toDisplayString());
    m_address->setCursorPosition(0);
    m_protection->setText(u"не защищено"_s);
}

QString AddressLine::address() const
{
    return m_address->text();
}

QString AddressLine::protection() const
{
    return m_protection->text();
}

} // namespace orvika::browser
