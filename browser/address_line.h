#pragma once

#include <QWidget>

class QLabel;
class QUrl;
class QWebEnginePage;

namespace orvika::browser {

class AddressField;

// The read-only address line above a separate browser window's page: the page's address,
// and whether the connection is protected. Certificate errors are never accepted, so an
// https page here always came with a valid certificate.
class AddressLine final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddressLine)

public:
    explicit AddressLine(QWidget* parent = nullptr);

    // Shows the page's address and protection from now on.
    void follow(QWebEnginePage* page);

    void setUrl(const QUrl& url);
    // An address whose page did not load: shown, and never as protected.
    void setFailedUrl(const QUrl& url);

    // The whole address, however much of it shows.
    QString address() const;
    // "защищено" or "не защищено".
    QString protection() const;
    AddressField* field() const { return m_address; }

private:
    void setProtection(const QUrl& url, bool loaded);

    AddressField* m_address;
    QLabel* m_protection;
};

} // namespace orvika::browser
