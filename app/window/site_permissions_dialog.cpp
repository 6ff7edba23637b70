/*
 * Shows what the store keeps about sites, permission answers first and zoom levels after them, and
 * lets the user drop entries one at a time. The constructor builds the table once and ends with
 * fill(), which reads the store afresh and hands addRow() the texts of a row and a closure that
 * forgets its entry. A click runs that closure and queues another fill(), so the rows are rebuilt
 * from the store rather than edited in place. The store is held by plain pointer and must outlive
 * the dialog's use of it.
 */
#include "site_permissions_dialog.h"

#include <browser/permission_policy.h>
#include <browser/zoom_and_permission_store.h>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvika::app {

namespace {

// Numbered from 0 in the order of the header labels, which must change along with it; ColumnCount
// stays last, so that it comes to 4.
enum Column {
    AddressColumn,
    WhatColumn,
    AnswerColumn,
    ForgetColumn,
    ColumnCount,
};

} // namespace

SitePermissionsDialog::SitePermissionsDialog(browser::ZoomAndPermissionStore* store, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_table(new QTableWidget(0, ColumnCount, this))
    , m_nothing(new QLabel(u"Ничего не запомнено."_s, this))
{
    setWindowTitle(u"Разрешения сайта"_s);
    m_table->setHorizontalHeaderLabels({u"Адрес"_s, u"Что"_s, u"Ответ"_s, QString()});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->setSectionResizeMode(AddressColumn, QHeaderView::Stretch);
    for (int column : {WhatColumn, AnswerColumn, ForgetColumn})
        m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(u"Закрыть"_s, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(m_nothing);
    layout->addWidget(buttons);
    resize(560, 320);
    fill();
}

void SitePermissionsDialog::fill()
{
    m_table->setRowCount(0);
    for (const auto& answer : m_store->permissions()) {
        // The closure copies origin and kind, because the loop's reference is gone by the time of
        // a click.
        addRow(answer.origin, browser::PermissionPolicy::describeKind(answer.kind),
               answer.granted ? u"разрешено"_s : u"запрещено"_s,
               [this, origin = answer.origin, kind = answer.kind] { m_store->forgetPermission(origin, kind); });
    }
    for (const auto& level : m_store->zoomLevels()) {
        // Rounded, not cut: 1.15 * 100 is 114.99999999999999 in doubles and should read 115 %, not
        // 114 %.
        addRow(level.host, u"масштаб"_s, u"%1 %"_s.arg(std::lround(level.factor * 100)),
               [this, host = level.host] { m_store->forgetZoom(host); });
    }
    // Both go by the same row count, so either the table or the note shows.
    m_table->setVisible(m_table->rowCount() > 0);
    m_nothing->setVisible(m_table->rowCount() == 0);
}

void SitePermissionsDialog::addRow(const QString& address, const QString& what, const QString& answer,
                                   std::function<void()> forget)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    // The addresses come from the pages: items show them as text.
    m_table->setItem(row, AddressColumn, new QTableWidgetItem(address));
    m_table->setItem(row, WhatColumn, new QTableWidgetItem(what));
    m_table->setItem(row, AnswerColumn, new QTableWidgetItem(answer));
    auto* button = new QPushButton(u"Забыть"_s, m_table);
    connect(button, &QPushButton::clicked, this, [this, forget = std::move(forget)] {
        forget();
        // The list is made again once the click is over: the button goes with its row.
        QMetaObject::invokeMethod(this, &SitePermissionsDialog::fill, Qt::QueuedConnection);
    });
    m_table->setCellWidget(row, ForgetColumn, button);
}

} // namespace orvika::app
