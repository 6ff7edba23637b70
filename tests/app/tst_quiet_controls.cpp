#include "menu_reading.h"
#include <app/desktop/quiet_hours.h>
#include <app/desktop/quiet_menu.h>
#include <app/desktop/tray_icon.h>
#include <app/window/quiet_schedule_field.h>
#include <app/window/window_font.h>

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QTest>
#include <QTimeEdit>

using namespace Qt::StringLiterals;
using orvika::app::QuietHours;
using orvika::app::QuietMenu;
using orvika::app::QuietScheduleField;
using orvika::app::TrayIcon;
using orvika::settings::QuietSchedule;

using orvika::testing::menuEntry;
using orvika::testing::readMenu;

// What the user turns quiet hours with and sees them by: the menu "Не беспокоить" (the tray's
// and the header's, over the same quiet hours), the tray icon, and the schedule on the options tab.
class QuietControlsTest final : public QObject
{
    Q_OBJECT

private slots:
    void menus_followTheQuietHours_whicheverOfThemIsUsed()
    {
        QDateTime now(QDate(2026, 6, 10), QTime(12, 0));
        QuietHours quiet({}, nullptr, [&now] { return now; });
        quiet.setSchedule({true, QTime(22, 0), QTime(8, 0)});
        QuietMenu tray(&quiet);
        QuietMenu window(&quiet);
        QCOMPARE(tray.menu()->title(), u"Не беспокоить"_s);
        const QStringList calm{u"До отключения"_s, u"На 1 час"_s, u"До утра"_s, u"---"_s, u"(Выключить)"_s};
        QCOMPARE(readMenu(tray.menu()), calm);

        menuEntry(tray.menu(), u"На 1 час"_s)->trigger();
        const QStringList anHour{u"(Не беспокоить: до 13:00)"_s,
                                 u"До отключения"_s,
                                 u"[x] На 1 час"_s,
                                 u"До утра"_s,
                                 u"---"_s,
                                 u"Выключить"_s};
        QCOMPARE(readMenu(tray.menu()), anHour);
        QCOMPARE(readMenu(window.menu()), anHour);

        // Picked again, a choice stays ticked rather than toggling off.
        menuEntry(window.menu(), u"До отключения"_s)->trigger();
        menuEntry(window.menu(), u"До отключения"_s)->trigger();
        const QStringList untilOff{u"(Не беспокоить: до отключения)"_s,
                                   u"[x] До отключения"_s,
                                   u"На 1 час"_s,
                                   u"До утра"_s,
                                   u"---"_s,
                                   u"Выключить"_s};
        QCOMPARE(readMenu(tray.menu()), untilOff);
        QCOMPARE(readMenu(window.menu()), untilOff);

        menuEntry(window.menu(), u"Выключить"_s)->trigger();
        QCOMPARE(readMenu(tray.menu()), calm);

        // The schedule's own quiet ticks no choice of the user's, and can be turned off.
        now.setTime(QTime(23, 0));
        quiet.checkTheClock();
        QCOMPARE(readMenu(tray.menu()),
                 QStringList({u"(Не беспокоить: до 08:00)"_s, u"До отключения"_s, u"На 1 час"_s, u"До утра"_s, u"---"_s,
                              u"Выключить"_s}));
        menuEntry(tray.menu(), u"Выключить"_s)->trigger();
        QCOMPARE(readMenu(window.menu()), calm);
    }

    // The state is the tooltip's second line, before the watcher's note; the icon changes with it.
    void tray_saysItIsQuiet_inItsTooltipAndOnItsIcon()
    {
        TrayIcon tray;
        tray.setUnread(3);
        tray.setNote(u"Проверка не удалась"_s);
        const QImage loud = tray.icon().pixmap(22).toImage();
        tray.setQuiet(u"Не беспокоить: до 08:00"_s);
        QCOMPARE(tray.toolTip(), u"Непрочитанных уведомлений: 3\nНе беспокоить: до 08:00\nПроверка не удалась"_s);
        QVERIFY(tray.icon().pixmap(22).toImage() != loud);
        tray.setQuiet({});
        QCOMPARE(tray.toolTip(), u"Непрочитанных уведомлений: 3\nПроверка не удалась"_s);
        QCOMPARE(tray.icon().pixmap(22).toImage(), loud);
    }

    void scheduleField_givesBackWhatItWasGiven_data()
    {
        QTest::addColumn<QuietSchedule>("schedule");
        QTest::addColumn<QString>("from");
        QTest::newRow("across midnight, on") << QuietSchedule{true, QTime(22, 30), QTime(7, 15)} << u"22:30"_s;
        QTest::newRow("within the day, off") << QuietSchedule{false, QTime(13, 0), QTime(14, 0)} << u"13:00"_s;
    }

    void scheduleField_givesBackWhatItWasGiven()
    {
        QFETCH(QuietSchedule, schedule);
        QFETCH(QString, from);
        QuietScheduleField field;
        field.setValue(schedule);
        QCOMPARE(field.value(), schedule);
        QCOMPARE(field.fromEdit()->text(), from);
    }

    // In the window's font it fits a group as wide as the others on the options tab (249 px,
    // the controls from 16 px in), in two rows.
    void scheduleField_fitsTheOptionsGroup()
    {
        QApplication::setFont(orvika::app::windowFont());
        QuietScheduleField field;
        const QSize size = field.sizeHint();
        const QByteArray figures = u"%1 x %2"_s.arg(size.width()).arg(size.height()).toUtf8();
        QVERIFY2(size.width() <= 249 - 16 - 8, figures.constData());
        QVERIFY2(size.height() <= 50, figures.constData());
    }
};

QTEST_MAIN(QuietControlsTest)
#include "tst_quiet_controls.moc"
