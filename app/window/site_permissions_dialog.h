#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QTableWidget;

namespace orvika::browser {
class ZoomAndPermissionStore;
} // namespace orvika::browser

namespace orvika::app {

// "Разрешения сайта": every answer the user gave the sites' permission questions and every
// zoom level kept, one a row, each with "Забыть", which forgets that one and nothing else.
class SitePermissionsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SitePermissionsDialog)

public:
    explicit SitePermissionsDialog(browser::ZoomAndPermissionStore* store, QWidget* parent = nullptr);

private:
    void fill();
    void addRow(const QString& address, const QString& what, const QString& answer, std::function<void()> forget);

    browser::ZoomAndPermissionStore* m_store;
    QTableWidget* m_table;
    QLabel* m_nothing;
};

} // namespace orvika::app
