#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QUrl;

namespace orvika::browser {

// The read-only address line above a separate browser window's page: the page's address,
// and whether the connection is protected. Certificate errors are never accepted, so an
// https page here always came with a valid certificate.
class AddressLine final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddressLine)

public:
    explicit AddressLine(QWidget* parent = nullptr);

    void setUrl(const QUrl& url);
    // An address whose page did not load: shown, and never as protected.
    void setFailedUrl(const QUrl& url);

    QString address() const;
    // "защищено" or "не защищено".
    QString protection() const;

private:
    QLineEdit* m_address;
    QLabel* m_protection;
};

} // namespace orvika::browser
