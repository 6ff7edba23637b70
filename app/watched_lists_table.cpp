/*
 * Shows the watched lists as a table in which the user can switch a list on or off, edit its words
 * and remove it. The WatchedLists object holds the data, and the table is a copy that fill()
 * rebuilds whole each time that object reports a change. Edits travel the other way: a changed
 * cell or a click on the button is turned into a list id and passed to WatchedLists, whose changed
 * signal then queues the next rebuild. Two flags keep these directions apart, one to ignore the
 * signals a rebuild causes and one to put a rebuild off while a cell is being edited.
 */
#include "watched_lists_table.h"

#include <browser/plain_text.h>
#include <watcher/watched_lists.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace orvika::app {

namespace {

// The list's id is kept on the item in the On column, so a row can be traced to its list whatever
// its position.
constexpr int kIdRole = Qt::UserRole;

} // namespace

WatchedListsTable::WatchedListsTable(watcher::WatchedLists* lists, QWidget* parent)
    : QWidget(parent)
    , m_lists(lists)
    , m_table(new QTableWidget(0, ColumnCount, this))
    , m_remove(new QPushButton(u"Убрать"_s, this))
    , m_hint(new QLabel(this))
{
    m_table->setObjectName(u"watchedListsTable"_s);
    m_table->setHorizontalHeaderLabels(
        {u"Вкл."_s, u"Страница"_s, u"Ссылок"_s, u"Искать слова"_s, u"Пропускать слова"_s});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(Page, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(On, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(Found, QHeaderView::ResizeToContents);
    m_table->setColumnWidth(LookFor, 150);
    m_table->setColumnWidth(Skip, 150);
    m_remove->setObjectName(u"btn_remove_list"_s);
    m_hint->setWordWrap(true);
    m_hint->setText(u"Чтобы следить за списком заказов, щёлкните правой кнопкой по ссылке в нём на странице сайта "
                    "и выберите «Следить за новыми ссылками в этом списке». Слова — через запятую; "
                    "изменения действуют сразу."_s);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_hint, 1);
    buttons->addWidget(m_remove, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    connect(m_table, &QTableWidget::cellChanged, this, &WatchedListsTable::onCellChanged);
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            [this] { m_remove->setEnabled(!m_table->selectedItems().isEmpty()); });
    connect(m_remove, &QPushButton::clicked, this, &WatchedListsTable::removeSelected);
    // Later: a change made from one of the table's own cells must not empty the table under it.
    connect(m_lists, &watcher::WatchedLists::changed, this, &WatchedListsTable::fill, Qt::QueuedConnection);
    // A look at a list that ends while the user types its words waits for the typing to end.
    connect(m_table->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        // The exchange clears the flag as it reads it, so several changes during one edit lead to
        // one rebuild, and closing an editor with none pending does nothing. The call is queued
        // because the editor may still hold the focus at this point, and fill() would put itself
        // off again.
        if (std::exchange(m_fillWhenEdited, false))
            QMetaObject::invokeMethod(this, &WatchedListsTable::fill, Qt::QueuedConnection);
    });
    fill();
}

// A negative count means no look has been made yet, which differs from a look that found nothing:
// -1 gives the "not checked" text, 0 the "markup changed" text, and 12 gives "12".
QString WatchedListsTable::foundText(int matched)
{
    if (matched < 0)
        return u"ещё не проверен"_s;
    if (matched == 0)
        return u"0: разметка страницы изменилась"_s;
    return QString::number(matched);
}

void WatchedListsTable::fill()
{
    // An open cell editor has the focus inside the table.
    if (QWidget* focus = QApplication::focusWidget(); focus && m_table->viewport()->isAncestorOf(focus)) {
        m_fillWhenEdited = true;
        return;
    }
    // Setting items emits cellChanged. Unguarded, onCellChanged would write the values straight
    // back to the lists, and would read the Skip item while only LookFor exists in the new row.
    m_filling = true;
    // Taken before the rows are dropped, since the id is read from an item that setRowCount(0)
    // deletes.
    const QString selected = idOfRow(m_table->currentRow());
    m_table->setRowCount(0);
    for (const watcher::WatchedList& list : m_lists->all()) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        auto* on = new QTableWidgetItem;
        on->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        on->setCheckState(list.on ? Qt::Checked : Qt::Unchecked);
        on->setData(kIdRole, list.id);
        m_table->setItem(row, On, on);
        const QString address = list.page.toDisplayString();
        auto* page = new QTableWidgetItem(browser::plainText(list.title.isEmpty() ? address : list.title));
        page->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        page->setToolTip(browser::plainToolTip(address));
        m_table->setItem(row, Page, page);
        auto* found = new QTableWidgetItem(foundText(list.matched));
        found->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (list.matched == 0)
            found->setForeground(Qt::darkRed);
        m_table->setItem(row, Found, found);
        // These two items keep the default flags, which include editing; the other columns leave
        // that flag out.
        m_table->setItem(row, LookFor, new QTableWidgetItem(list.lookFor));
        m_table->setItem(row, Skip, new QTableWidgetItem(list.skip));
        if (list.id == selected)
            m_table->selectRow(row);
    }
    // Needed even though the selection signal does the same: filling an empty table with no lists
    // changes no selection, so the button would stay enabled.
    m_remove->setEnabled(!m_table->selectedItems().isEmpty());
    m_filling = false;
}

QString WatchedListsTable::idOfRow(int row) const
{
    // A row of -1, which currentRow() gives when there is no current cell, yields an empty id.
    const QTableWidgetItem* item = row >= 0 ? m_table->item(row, On) : nullptr;
    return item ? item->data(kIdRole).toString() : QString();
}

void WatchedListsTable::onCellChanged(int row, int column)
{
    if (m_filling)
        return;
    const QString id = idOfRow(row);
    if (column == On) {
        m_lists->setOn(id, m_table->item(row, On)->checkState() == Qt::Checked);
    } else if (column == LookFor || column == Skip) {
        // Both word cells are sent whichever one was edited, as setWords takes the pair.
        // simplified() trims the ends and shrinks inner runs of whitespace to one space.
        m_lists->setWords(id, m_table->item(row, LookFor)->text().simplified(),
                          m_table->item(row, Skip)->text().simplified());
    }
}

void WatchedListsTable::removeSelected()
{
    // The row is not deleted here; it goes when fill() next runs.
    if (const QString id = idOfRow(m_table->currentRow()); !id.isEmpty())
        m_lists->remove(id);
}

} // namespace orvika::app
