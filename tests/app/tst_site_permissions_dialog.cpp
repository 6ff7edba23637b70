/*
 * Fills a store with permission answers and zoom levels, opens the dialog on it and compares the
 * table's visible text with the expected rows. Forgetting is done by pressing the button in a row,
 * then checked in the table and, through a second store opened on the same file, on disk. Rows are
 * addressed by number, so the tests depend on the dialog's order: answers by address, then zoom
 * levels.
 */
#include "gui_test_main.h"
#include <app/window/site_permissions_dialog.h>
#include <browser/zoom_and_permission_store.h>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using orvika::app::SitePermissionsDialog;
using orvika::browser::ZoomAndPermissionStore;

namespace {

const QString kSite = u"https://orvika.example"_s;
// Sorts before kSite, so a table in order of storing would differ from one in order of address.
const QString kOther = u"https://jobs.orvika.example"_s;

// Reads the three text columns; the fourth holds the button as a cell widget. The cells must have
// items, since a missing one would be a null pointer here.
QStringList rowText(const QTableWidget& table, int row)
{
    QStringList cells;
    for (int column = 0; column < 3; ++column)
        cells << table.item(row, column)->text();
    return cells;
}

QList<QStringList> rows(const QTableWidget& table)
{
    QList<QStringList> all;
    for (int row = 0; row < table.rowCount(); ++row)
        all << rowText(table, row);
    return all;
}

} // namespace

class SitePermissionsDialogTest final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // Names the file after the current data row, as in "an answer.json", so rows do not see each
    // other's stored values. Meant for data-driven tests only, as others have no tag.
    QString storeFile() const { return m_folder.filePath(QString::fromUtf8(QTest::currentDataTag()) + u".json"_s); }

private slots:
    void dialog_listsEveryAnswerAndZoomLevel()
    {
        ZoomAndPermissionStore store(m_folder.filePath(u"list.json"_s));
        store.setPermission(kSite, u"notifications"_s, true);
        // Stored second but expected first, which shows that the table sorts by address.
        store.setPermission(kOther, u"camera"_s, false);
        // A factor of 1.1 is shown as 110 %.
        store.setZoom(u"orvika.example"_s, 1.1);
        SitePermissionsDialog dialog(&store);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QCOMPARE(dialog.windowTitle(), u"Разрешения сайта"_s);
        const auto* table = dialog.findChild<QTableWidget*>();
        QVERIFY(table && table->isVisible());
        QCOMPARE(rows(*table),
                 (QList<QStringList>{
                     {kOther, u"камера"_s, u"запрещено"_s},
                     {kSite, u"показывать уведомления"_s, u"разрешено"_s},
                     {u"orvika.example"_s, u"масштаб"_s, u"110 %"_s},
                 }));
        for (int row = 0; row < table->rowCount(); ++row) {
            const auto* forget = qobject_cast<QPushButton*>(table->cellWidget(row, 3));
            QVERIFY(forget && forget->text() == u"Забыть"_s);
        }
    }

    void forgettingOne_keepsEverythingElse_inTheFileToo_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<QStringList>>("remaining");
        const QStringList camera{kOther, u"камера"_s, u"запрещено"_s};
        const QStringList notifications{kSite, u"показывать уведомления"_s, u"разрешено"_s};
        const QStringList location{kSite, u"местоположение"_s, u"запрещено"_s};
        const QStringList zoom{u"orvika.example"_s, u"масштаб"_s, u"110 %"_s};
        const QStringList otherZoom{u"127.0.0.1"_s, u"масштаб"_s, u"80 %"_s};
        // The rows: the answers by address, then the zoom levels.
        QTest::newRow("an answer") << 2 << QList<QStringList>{camera, location, otherZoom, zoom};
        QTest::newRow("a zoom level") << 4 << QList<QStringList>{camera, location, notifications, otherZoom};
    }

    void forgettingOne_keepsEverythingElse_inTheFileToo()
    {
        QFETCH(int, row);
        QFETCH(QList<QStringList>, remaining);
        {
            // This store is gone at the end of the block, so the dialog below works on values read
            // back from the file.
            ZoomAndPermissionStore store(storeFile());
            store.setPermission(kSite, u"notifications"_s, true);
            store.setPermission(kSite, u"location"_s, false);
            store.setPermission(kOther, u"camera"_s, false);
            store.setZoom(u"orvika.example"_s, 1.1);
            store.setZoom(u"127.0.0.1"_s, 0.8);
        }
        ZoomAndPermissionStore store(storeFile());
        SitePermissionsDialog dialog(&store);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* table = dialog.findChild<QTableWidget*>();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 5);

        QTest::mouseClick(table->cellWidget(row, 3), Qt::LeftButton);
        QTRY_COMPARE(table->rowCount(), 4);
        QCOMPARE(rows(*table), remaining);

        // What the file holds now: a restart shows the same.
        ZoomAndPermissionStore again(storeFile());
        // The first store is still alive here, so the change must already be in the file and not
        // wait for that store's destruction.
        SitePermissionsDialog reopened(&again);
        const auto* reread = reopened.findChild<QTableWidget*>();
        QVERIFY(reread);
        QCOMPARE(rows(*reread), remaining);
    }

    void nothingRemembered_isSaidSo()
    {
        ZoomAndPermissionStore store(QString{});
        // The only entry, so forgetting row 0 leaves nothing to list.
        store.setZoom(u"orvika.example"_s, 1.5);
        SitePermissionsDialog dialog(&store);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* table = dialog.findChild<QTableWidget*>();
        const auto* nothing = dialog.findChild<QLabel*>();
        QVERIFY(table && nothing);
        // The label exists from the start but stays hidden while there is a row to show.
        QVERIFY(!nothing->isVisible());

        QTest::mouseClick(table->cellWidget(0, 3), Qt::LeftButton);
        QTRY_VERIFY(nothing->isVisible());
        QVERIFY(!table->isVisible());
        QCOMPARE(nothing->text(), u"Ничего не запомнено."_s);
        // The level is gone from the store itself, not just from the view.
        QVERIFY(store.zoomLevels().isEmpty());
    }
};

ORVIKA_GUI_TEST_MAIN(SitePermissionsDialogTest)
#include "tst_site_permissions_dialog.moc"
