/*
 * Checks safeDownloadName() against a table of suggested names and the names expected back. The
 * function needs neither a browser nor an application object, so the test runs without one. The
 * rows cover what is dropped, what becomes an underscore, what replaces an empty result, and where
 * a long name is cut.
 */
#include <browser/download_name.h>

#include <QTest>

using namespace Qt::StringLiterals;
using orvika::browser::kDownloadNameBytes;
using orvika::browser::safeDownloadName;

class DownloadNameTest final : public QObject
{
    Q_OBJECT

private slots:
    void name_readsAsItIs_isNeverHidden_andFitsTheFileSystem_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("safe");
        const QString longStem(300, u'a');
        const QString longCyrillic(300, u'ж');
        QTest::newRow("an ordinary name") << u"Отчёт за май (1).pdf"_s << u"Отчёт за май (1).pdf"_s;
        QTest::newRow("a right-to-left override") << u"счёт\u202Efdp.exe"_s << u"счётfdp.exe"_s;
        QTest::newRow("isolates and marks") << u"a\u2067b\u2069\u200Fc\u200B.txt"_s << u"abc.txt"_s;
        QTest::newRow("line breaks and a tab") << u"two\nlines\r\n\there.txt"_s << u"twolineshere.txt"_s;
        QTest::newRow("a line separator") << u"a\u2028b.txt"_s << u"ab.txt"_s;
        QTest::newRow("a hidden file") << u".bashrc"_s << u"bashrc"_s;
        QTest::newRow("dots and blanks first and last") << u" . ..profile. "_s << u"profile"_s;
        // The override has to go before the leading dots are looked for; otherwise it would shield
        // the dot.
        QTest::newRow("a hidden file behind an override") << u"\u202E.bashrc"_s << u"bashrc"_s;
        // Slashes become underscores, giving .._.._.ssh_authorized_keys, and then the two leading
        // dots are dropped.
        QTest::newRow("folders") << u"../../.ssh/authorized_keys"_s << u"_.._.ssh_authorized_keys"_s;
        QTest::newRow("characters Windows refuses") << u"a:b*c?d\"e<f>g|h.txt"_s << u"a_b_c_d_e_f_g_h.txt"_s;
        QTest::newRow("nothing left") << u"\u202E..\n"_s << u"файл"_s;
        QTest::newRow("300 characters keep the extension")
            << longStem + u".txt"_s << QString(kDownloadNameBytes - 4, u'a') + u".txt"_s;
        // Each letter takes two bytes, so half of the remaining bytes gives the number of letters
        // kept.
        QTest::newRow("two bytes a character")
            << longCyrillic + u".pdf"_s << QString((kDownloadNameBytes - 4) / 2, u'ж') + u".pdf"_s;
        // Four bytes each: after 99 bytes, 24 of them and the extension fill 199 bytes.
        const QString face = u"😀"_s;
        // A 25th face would make 99 + 100 + 4 = 203 bytes.
        QTest::newRow("a pair of surrogates is never split")
            << QString(99, u'a') + face.repeated(60) + u".txt"_s << QString(99, u'a') + face.repeated(24) + u".txt"_s;
        QTest::newRow("no extension") << longStem << QString(kDownloadNameBytes, u'a');
        // Kept as an extension, the tail alone would exceed the limit, so the name is simply cut
        // at its end.
        QTest::newRow("what follows the last dot is too long for an extension")
            << u"a."_s + longStem << u"a."_s + QString(kDownloadNameBytes - 2, u'a');
    }

    void name_readsAsItIs_isNeverHidden_andFitsTheFileSystem()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, safe);
        const QString name = safeDownloadName(suggested);
        QCOMPARE(name, safe);
        // Measured in UTF-8 bytes, not in characters.
        QVERIFY(name.toUtf8().size() <= kDownloadNameBytes);
    }
};

QTEST_APPLESS_MAIN(DownloadNameTest)
#include "tst_download_name.moc"
