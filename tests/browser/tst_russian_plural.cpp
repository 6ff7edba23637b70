/*
 * Checks which of three word forms russianPlural() picks for a count, with a table of counts
 * around the points where the form changes.
 */
#include <browser/russian_plural.h>

#include <QTest>

using namespace Qt::StringLiterals;

// Russian takes one of three forms of a word after a number, by its last two digits.
class RussianPluralTest final : public QObject
{
    Q_OBJECT

private slots:
    void form_followsTheLastTwoDigits_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("form");
        const QString one = u"новое уведомление"_s;
        const QString few = u"новых уведомления"_s;
        const QString many = u"новых уведомлений"_s;
        // The last digit decides, except that 11 to 14 take the "many" form: 111 ends in 11 and
        // gives "many", while 121 ends in 21 and gives "one". The sign plays no part: -1 goes as 1
        // and -12 as 12.
        const QList<std::pair<qint64, QString>> cases{
            {0, many},  {1, one},    {2, few},    {3, few},   {4, few},    {5, many}, {10, many},  {11, many},
            {12, many}, {14, many},  {15, many},  {20, many}, {21, one},   {22, few}, {24, few},   {25, many},
            {101, one}, {111, many}, {112, many}, {121, one}, {1004, few}, {-1, one}, {-12, many},
        };
        // The count itself names the row, so a failure shows at once which number went wrong.
        for (const auto& [count, form] : cases)
            QTest::addRow("%lld", static_cast<long long>(count)) << count << form;
    }

    void form_followsTheLastTwoDigits()
    {
        QFETCH(qint64, count);
        QFETCH(QString, form);
        QCOMPARE(
            orvika::browser::russianPlural(count, u"новое уведомление", u"новых уведомления", u"новых уведомлений"),
            form);
    }
};

QTEST_APPLESS_MAIN(RussianPluralTest)
#include "tst_russian_plural.moc"
