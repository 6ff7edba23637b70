/*
 * Drives the program's error and message boxes while they are open and checks their wording and
 * width. Showing a box blocks the test, so a zero timer is set first; it fires in the box's own
 * event loop, copies what the box shows and accepts it, which lets the blocked call return. The
 * checks on the copied values come after that. The wording rule for the final full stop is tested
 * on its own, without a box.
 */
#include "gui_test_main.h"
#include <app/window/error_box.h>

#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionTitleBar>
#include <QTimer>

#include <stdexcept>

using namespace Qt::StringLiterals;

class ErrorBoxTest final : public QObject
{
    Q_OBJECT

private slots:
    void text_gainsAFullStopAfterCharactersThatSortAfterIt_data()
    {
        // The rule compares the last character with the full stop, U+002E. The comma U+002C and
        // the hyphen U+002D sort before it and gain nothing, while the slash U+002F is the first
        // character after it, so "a/b/" becomes "a/b/.".
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << u"abc"_s << u"abc."_s;
        QTest::newRow("digit") << u"«-» не является целым числом"_s << u"«-» не является целым числом."_s;
        QTest::newRow("quote sorts before") << u"'abc'"_s << u"'abc'"_s;
        QTest::newRow("full stop") << u"Done."_s << u"Done."_s;
        QTest::newRow("bracket") << u"(1)"_s << u"(1)"_s;
        QTest::newRow("comma") << u"x,"_s << u"x,"_s;
        QTest::newRow("hyphen") << u"a-"_s << u"a-"_s;
        QTest::newRow("slash") << u"a/b/"_s << u"a/b/."_s;
        QTest::newRow("Cyrillic") << u"Ошибка"_s << u"Ошибка."_s;
        // An empty message has no last character to compare and must stay empty instead of
        // becoming a lone full stop.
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
            // Accept comes last: it ends the call that opened the box, so what the checks need has
            // to be copied before it.
            box->accept();
        });

        bool ranPastTheError = false;
        orvika::app::runReportingErrors(nullptr, [&] {
            throw std::runtime_error("Не удаётся записать файл настроек /x/orvika.ini");
            ranPastTheError = true;
        });

        QVERIFY(!ranPastTheError);
        QCOMPARE(caption, u"Окно orvika"_s);
        // The exception's text ends in a letter, so the box shows it with a full stop added.
        QCOMPARE(text, u"Не удаётся записать файл настроек /x/orvika.ini."_s);
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, 1);
    }

    void boxes_areWideEnoughForTheTitleBarToShowTheWholeCaption_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("text");
        // Both texts are short, so the text itself does not stretch the box and its width has to
        // come from the caption.
        QTest::newRow("the save's confirmation") << false << u"Записано"_s;
        QTest::newRow("an error with a short message") << true << u"x"_s;
    }

    void boxes_areWideEnoughForTheTitleBarToShowTheWholeCaption()
    {
        QFETCH(bool, error);
        QFETCH(QString, text);
        // The caption in the desktop's title font, bold as window managers draw it, beside
        // the buttons of a whole frame; measured on the box's own width, so that no window
        // manager needs to run.
        QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        font.setBold(true);
        const QFontMetrics metrics(font);
        int captionWidth = 0;
        int labelWidth = 0;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QStyleOptionTitleBar bar;
            bar.initFrom(box);
            bar.text = box->windowTitle();
            bar.fontMetrics = metrics;
            bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
            bar.rect = QRect(0, 0, box->width(), 2 * metrics.height());
            // The style takes the buttons named in the flags out of the box's width and returns
            // what is left for the caption.
            labelWidth = box->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, box).width();
            captionWidth = metrics.horizontalAdvance(box->windowTitle());
            box->accept();
        });
        if (error)
            orvika::app::showErrorBox(nullptr, text);
        else
            orvika::app::showMessageBox(nullptr, text);

        // Both widths start at zero, and 0 >= 0 would pass the next check if the timer had
        // measured nothing.
        QVERIFY(captionWidth > 0);
        QVERIFY2(labelWidth >= captionWidth, qPrintable(u"%1 < %2"_s.arg(labelWidth).arg(captionWidth)));
    }
};

ORVIKA_GUI_TEST_MAIN(ErrorBoxTest)
#include "tst_error_box.moc"
