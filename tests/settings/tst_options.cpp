#include "process_memory.h"
#include <settings/options.h>

#include <QRandomGenerator>
#include <QTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

// The password of the test below: its letters follow from a seed, so that the test can write
// them into the options alone and make them again only where it looks for them. Built in
// place, so that no other copy of them is left behind.
QString seededPassword(quint32 seed)
{
    constexpr int kLength = 24;
    QString password(kLength, Qt::Uninitialized);
    for (int at = 0; at < kLength; ++at)
        password[at] = QChar(u'а' + char16_t((seed >> (at % 24)) % 32));
    return password;
}

#ifdef Q_OS_LINUX
// Whether the memory of this process holds `password`, looked for in a copy of the process
// made now (a child that waits), so that the letters looked for are no part of what is read.
std::optional<bool> memoryHoldsPassword(quint32 seed)
{
    const pid_t child = ::fork();
    if (child == 0) {
        for (;;)
            ::pause();
    }
    if (child < 0)
        return std::nullopt;
    const QString password = seededPassword(seed);
    const std::optional<bool> holds = orvika::testing::processMemoryHolds(child,
                                                                          orvika::testing::inMemoryForms(password));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return holds;
}
#endif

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
        row("the phone's address", true, [](Options& o) { o.alerts.phone = u"https://alice:tk@ntfy.example/jobs"_s; });
        row("words to look for", true, [](Options& o) { o.alerts.lookFor = u"логотип"_s; });
        // Whether the stored address could be read is the file's state, not the user's choice.
        row("the phone's address unread", false, [](Options& o) { o.alerts.storedPhoneUnread = true; });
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

    // What closing the window compares with lasts the whole run, and keeps no copy of the
    // password: a copy of the options in its place would (the control row shows the look
    // finds one).
    void snapshot_keepsNoCopyOfThePassword_data()
    {
        QTest::addColumn<bool>("keepOptions");
        QTest::newRow("snapshot") << false;
        QTest::newRow("control: a copy of the options") << true;
    }

    void snapshot_keepsNoCopyOfThePassword()
    {
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer keeps freed memory in quarantine and moves allocations about, so a
        // look through the process's memory finds neither what it should nor only that.
        QSKIP("the memory look means nothing under AddressSanitizer");
#endif
#ifdef Q_OS_LINUX
        QFETCH(bool, keepOptions);
        const quint32 seed = QRandomGenerator::global()->generate();
        std::optional<Options> options = shownOptions();
        options->password = seededPassword(seed);
        std::optional<Options> copy;
        if (keepOptions)
            copy = options;
        const orvika::settings::OptionsSnapshot snapshot(*options);
        options.reset();

        const std::optional<bool> holds = memoryHoldsPassword(seed);
        if (!holds)
            QSKIP("this process's memory cannot be read here");
        QCOMPARE(*holds, keepOptions);

        // It still tells the password typed back from another.
        Options now = shownOptions();
        now.password = seededPassword(seed);
        QVERIFY(snapshot.sameOptionsAs(now));
        now.password[0] = u'ё';
        QVERIFY(!snapshot.sameOptionsAs(now));
#else
        QSKIP("the process's memory is read through /proc");
#endif
    }

    // The stored password and phone address read later (the keyring opened) are no change once
    // the fields show them.
    void snapshot_takesThePasswordAndPhoneReadLater()
    {
        Options loaded = shownOptions();
        loaded.password.clear();
        orvika::settings::OptionsSnapshot snapshot(loaded);
        Options shown = shownOptions();
        shown.alerts.phone = u"https://alice:tk@ntfy.example/jobs"_s;
        QVERIFY(!snapshot.sameOptionsAs(shown));
        snapshot.setPassword(shown.password);
        QVERIFY(!snapshot.sameOptionsAs(shown));
        snapshot.setPhone(shown.alerts.phone);
        QVERIFY(snapshot.sameOptionsAs(shown));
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
