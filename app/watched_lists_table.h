#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace orvika::watcher {
class WatchedLists;
} // namespace orvika::watcher

namespace orvika::app {

// The watched lists on the options tab: each list's page, how many links its rule found at
// the last look (and that it found none once the site changed its markup), whether it is
// watched, and its own words to look for and to skip. What the user changes here takes
// effect at once; "Убрать" stops watching the selected list.
class WatchedListsTable final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatchedListsTable)

public:
    enum Column { On, Page, Found, LookFor, Skip, ColumnCount };

    explicit WatchedListsTable(watcher::WatchedLists* lists, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QPushButton* removeButton() const { return m_remove; }
    // What the "Ссылок" cell says of a rule that matched `matched` links at the last look.
    static QString foundText(int matched);

private:
    void fill();
    void onCellChanged(int row, int column);
    void removeSelected();
    QString idOfRow(int row) const;

    watcher::WatchedLists* m_lists;
    QTableWidget* m_table;
    QPushButton* m_remove;
    QLabel* m_hint;
    bool m_filling = false;
    bool m_fillWhenEdited = false;
};

} // namespace orvika::app
