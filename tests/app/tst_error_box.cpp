#include <app/error_box.h>
#include "gui_test_main.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

using namespace Qt::StringLiterals;

class ErrorBoxTest final : public QObject
{
    Q_OBJECT

private slots:
    void text_gainsAFullStopAfterCharactersThatSortAfterIt_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << u"abc"_s << u"abc."_s;
        QTest::newRow("digit") << u"'-' is not a valid integer value"_s << u"'-' is not a valid integer value."_s;
        QTest::newRow("quote sorts before") << u"'abc'"_s << u"'abc'"_s;
        QTest::newRow("full stop") << u"Done."_s << u"Done."_s;
        QTest::newRow("bracket") << u"(1)"_s << u"(1)"_s;
        QTest::newRow("comma") << u"x,"_s << u"x,"_s;
        QTest::newRow("hyphen") << u"a-"_s << u"a-"_s;
        QTest::newRow("slash") << u"a/b/"_s << u"a/b/."_s;
        QTest::newRow("Cyrillic") << u"Ошибка"_s << u"Ошибка."_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void text_gainsAFullStopAfterCharactersThatSortAfterIt()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(orvika::app::errorBoxText(message), shown);
    }

    void errorEscapingAHandler_isShownInTheErrorBoxAndEndsTheHandler()
    {
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = int(box->buttons().size());
            box->accept();
        });

        bool ranPastTheError = false;
        orvika::app::runReportingErrors(nullptr, [&] {
            throw std::runtime_error("Unable to write to /x/orvika.ini");
            ranPastTheError = true;
        });

        QVERIFY(!ranPastTheError);
        QCOMPARE(caption, u"Окно orvika"_s);
        QCOMPARE(text, u"Unable to write to /x/orvika.ini."_s);
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, 1);
    }
};

ORVIKA_GUI_TEST_MAIN(ErrorBoxTest)
#include "tst_error_box.moc"
