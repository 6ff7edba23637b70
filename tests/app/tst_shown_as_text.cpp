#include "form_fixture.h"
#include "gui_test_main.h"
#include "local_test_site.h"
#include <app/desktop/notices_menu.h>
#include <app/desktop/tray_icon.h>
#include <app/program_parts.h>
#include <app/window/elided_label.h>
#include <app/window/error_box.h>
#include <app/window/question_box.h>
#include <browser/address_field.h>
#include <browser/popup_window.h>
#include <watcher/notification_watcher.h>
#include <watcher/received_notifications.h>

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;
using orvika::testing::FormFixture;
using orvika::testing::kPageTimeoutMs;
using orvika::testing::LocalTestSite;

namespace {

// What a tooltip shows: Qt takes it for markup when its first line looks like markup.
QString toolTipReading(const QString& toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

// A text shown as the letters it is, whole or cut short with "…" (an image or another object
// would read as U+FFFC, a heading or a tag as its words alone).
bool readsAsStartOf(QString shown, const QString& reads)
{
    if (shown.endsWith(u'…') && shown != reads)
        shown.chop(1);
    return !shown.isEmpty() && reads.startsWith(shown) && (shown.size() == reads.size() || shown.size() >= 10);
}

QString explain(const QString& shown, const QString& reads)
{
    return u"shown: %1\nreads: %2"_s.arg(shown.left(300), reads.left(300));
}

void addHostileTexts()
{
    QTest::addColumn<QString>("text");
    // What a reader is to see: the same letters, less those that hide text or turn it round.
    QTest::addColumn<QString>("reads");
    const QString heading = u"<h1 style=\"color:red\">ВОЙДИТЕ СНОВА</h1>"_s;
    QTest::newRow("heading") << heading << heading;
    const QString image = u"<img src=\"file:///dev/zero\">Заказ"_s;
    QTest::newRow("image of a file of the system") << image << image;
    const QString entities = u"&lt;b&gt;жирный&lt;/b&gt; &amp; &#x202E;"_s;
    QTest::newRow("entities") << entities << entities;
    QTest::newRow("direction override") << u"счёт\u202Efdp.exe"_s << u"счётfdp.exe"_s;
    const QString caption = u"Заказ [*] готов"_s;
    QTest::newRow("modified mark of a caption") << caption << caption;
    const QString longText = u"<b>"_s + QString(100'000, u'ж');
    QTest::newRow("very long") << longText << longText;
}

} // namespace

// Text that others wrote (a notification, a page's title, a download's name, an address) is
// shown as text wherever the window shows it, never drawn as markup.
class ShownAsTextTest final : public QObject
{
    Q_OBJECT

    LocalTestSite m_site;

private slots:
    void initTestCase() { QVERIFY(m_site.start()); }

    void notificationInBothMenus_readsAsItsText_data() { addHostileTexts(); }

    void notificationInBothMenus_readsAsItsText()
    {
        QFETCH(QString, text);
        QFETCH(QString, reads);
        FormFixture fixture(m_site);
        TaForm1& form = *fixture.form;
        QTRY_VERIFY(form.parts().tray()); // once the start has finished
        form.parts().watcher()->received()->learn({{m_site.url(u"/job/1"_s), text}});

        for (const QMenu* menu : {form.btn_notices->menu(), form.parts().tray()->menu()}) {
            QTRY_VERIFY(!menu->actions().constFirst()->isSeparator());
            const QAction* entry = menu->actions().constFirst();
            // The entry's text, without when it came (at the right, after a tab).
            const QString entryText = entry->text().section(u'\t', 0, 0).replace(u"&&"_s, u"&"_s);
            QVERIFY2(readsAsStartOf(entryText, reads), qPrintable(explain(entryText, reads)));
            const QString toolTip = toolTipReading(entry->toolTip()).section(u'\n', 0, 0);
            QVERIFY2(readsAsStartOf(toolTip, reads), qPrintable(explain(toolTip, reads)));
        }
    }

    void downloadNameOnTheStatusLine_readsAsItsText_data() { addHostileTexts(); }

    void downloadNameOnTheStatusLine_readsAsItsText()
    {
        QFETCH(QString, text);
        QFETCH(QString, reads);
        FormFixture fixture(m_site);
        TaForm1& form = *fixture.form;
        // Narrow, so that the line is cut and its tooltip holds the whole text.
        form.lbl_status->resize(60, form.lbl_status->height());
        emit form.wb->downloadProgress(text, 10);

        QCOMPARE(form.lbl_status->textFormat(), Qt::PlainText);
        const QString prefix = u"Загрузка файла: "_s;
        const QString suffix = u" 10 %"_s;
        const QString toolTip = toolTipReading(form.lbl_status->toolTip());
        QVERIFY2(toolTip.startsWith(prefix) && toolTip.endsWith(suffix), qPrintable(toolTip.left(300)));
        const QString name = toolTip.sliced(prefix.size()).chopped(suffix.size());
        QVERIFY2(readsAsStartOf(name, reads), qPrintable(explain(name, reads)));
    }

    void addressLine_readsAsItsText_data() { addHostileTexts(); }

    void addressLine_readsAsItsText()
    {
        QFETCH(QString, text);
        QFETCH(QString, reads);
        orvika::browser::AddressField field;
        field.resize(60, field.sizeHint().height());
        field.setAddress(text);
        const QString toolTip = toolTipReading(field.toolTip());
        QVERIFY2(readsAsStartOf(toolTip, reads), qPrintable(explain(toolTip, reads)));
    }

    void boxes_showTheirTextAsText_data() { addHostileTexts(); }

    void boxes_showTheirTextAsText()
    {
        QFETCH(QString, text);
        QFETCH(QString, reads);
        QList<QString> shown;
        const auto readBox = [&shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown << (box->textFormat() == Qt::PlainText ? box->text() : u"(markup) "_s + box->text());
            box->reject();
        };
        QTimer::singleShot(0, this, readBox);
        orvika::app::showMessageBox(nullptr, text);
        QTimer::singleShot(0, this, readBox);
        orvika::app::askQuestion(nullptr, text, {{u"Да"_s, QMessageBox::AcceptRole}}, 0, 0);
        QCOMPARE(shown, QList<QString>({reads, reads}));
    }

    void popupWindowsCaption_readsAsThePagesTitle_data() { addHostileTexts(); }

    void popupWindowsCaption_readsAsThePagesTitle()
    {
        QFETCH(QString, text);
        QFETCH(QString, reads);
        m_site.setPage(u"/titled"_s, "<title>" + text.toHtmlEscaped().toUtf8() + "</title>");
        QWebEngineProfile profile;
        orvika::browser::PopupWindow popup(&profile, {});
        popup.winId(); // the caption the window system shows is the window's own
        QSignalSpy titled(popup.page(), &QWebEnginePage::titleChanged);
        popup.page()->load(m_site.url(u"/titled"_s));
        const QString host = u" — 127.0.0.1"_s;
        QTRY_VERIFY_WITH_TIMEOUT(popup.windowHandle()->title().endsWith(host)
                                     && !popup.windowHandle()->title().startsWith(u"127.0.0.1"_s),
                                 kPageTimeoutMs);
        const QString title = popup.windowHandle()->title().chopped(host.size());
        QVERIFY2(readsAsStartOf(title, reads), qPrintable(explain(title, reads)));
    }
};

ORVIKA_GUI_TEST_MAIN(ShownAsTextTest)
#include "tst_shown_as_text.moc"
