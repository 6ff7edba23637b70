#include <settings/options.h>

#include <QTest>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using orvika::settings::Options;

namespace {

// Options as a window might show them.
Options shownOptions()
{
    Options options;
    options.window = {15, 47, 1253, 874, false};
    options.url = u"https://orvika.example/"_s;
    options.login = u"bob"_s;
    options.password = u"secret"_s;
    options.delays.fill({u"300"_s, 300});
    options.watchMinutes = 5;
    return options;
}

using Edit = std::function<void(Options&)>;

} // namespace

Q_DECLARE_METATYPE(Edit)

// Whether the user has changed an option since the options were last loaded or saved.
class OptionsTest final : public QObject
{
    Q_OBJECT

private slots:
    void editedOption_countsAsChangedUntilTakenAgain_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<bool>("changed");
        const auto row = [](const char* name, bool changed, Edit edit) { QTest::newRow(name) << edit << changed; };
        row("nothing", false, [](Options&) {});
        row("url", true, [](Options& o) { o.url = u"https://other.example/"_s; });
        row("login", true, [](Options& o) { o.login = u"alice"_s; });
        row("login with a blank only", true, [](Options& o) { o.login = u"bob "_s; });
        row("password", true, [](Options& o) { o.password = u"secreT"_s; });
        row("automatic sign-in", true, [](Options& o) { o.automatic = true; });
        row("first delay", true, [](Options& o) { o.delays[0] = {u"301"_s, 301}; });
        row("second delay", true, [](Options& o) { o.delays[1] = {u"100"_s, 100}; });
        row("third delay", true, [](Options& o) { o.delays[2] = {u"100000"_s, 100000}; });
        // A save writes the text, so the text decides.
        row("a delay's text still being typed", true, [](Options& o) { o.delays[1].text = u"50"_s; });
        row("a delay's number alone", false, [](Options& o) { o.delays[1].milliseconds = 400; });
        row("watcher", true, [](Options& o) { o.watch = true; });
        row("watcher's minutes", true, [](Options& o) { o.watchMinutes = 6; });
        row("typed and typed back", false, [](Options& o) {
            o.password = u"other"_s;
            o.delays[1] = {u"999"_s, 999};
            o.password = u"secret"_s;
            o.delays[1] = {u"300"_s, 300};
        });
        row("window moved and resized", false, [](Options& o) { o.window = {200, 100, 640, 480, false}; });
        row("window maximized", false, [](Options& o) { o.window.maximized = true; });
    }

    void editedOption_countsAsChangedUntilTakenAgain()
    {
        QFETCH(Edit, edit);
        QFETCH(bool, changed);
        Options now = shownOptions();
        std::optional<Options> taken = now;

        edit(now);
        QCOMPARE(orvika::settings::optionsChangedSince(taken, now), changed);
        QCOMPARE(!taken->sameOptionsAs(now), changed);
        QCOMPARE(!now.sameOptionsAs(*taken), changed);
        taken = now;
        QVERIFY(!orvika::settings::optionsChangedSince(taken, now));
    }

    void nothingTaken_countsAsChanged()
    {
        QVERIFY(orvika::settings::optionsChangedSince(std::nullopt, shownOptions()));
    }

    // Every copy keeps the password in characters of its own, which wiping reaches; a copy
    // never shares them with the value it came from, nor with the text it was given.
    void copies_keepThePasswordInCharactersOfTheirOwn()
    {
        const QString typed = u"секрет"_s;
        Options first;
        first.password = typed;
        const Options copied(first);
        QCOMPARE(copied.password, typed);
        QVERIFY(copied.password.isDetached());
        QVERIFY(!copied.password.isSharedWith(first.password));

        Options assigned;
        assigned.password = u"old"_s;
        assigned = copied;
        QCOMPARE(assigned.password, typed);
        QVERIFY(!assigned.password.isSharedWith(copied.password));

        Options moved(std::move(assigned));
        QCOMPARE(moved.password, typed);
        QVERIFY(moved.password.isDetached());
    }
};

QTEST_GUILESS_MAIN(OptionsTest)
#include "tst_options.moc"
