/*
 * Checks that an options snapshot tells edited fields from untouched ones. A data-driven test
 * fills a set of widgets, takes a snapshot, applies one row's edit and compares the snapshot's
 * answer with the row's flag; taking it again must make the edited state the new baseline. Two
 * further tests cover a snapshot that was never taken and controls without the watcher's two
 * fields. The edits travel through the data table as functions on the widget set.
 */
#include <settings/options_snapshot.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QWidget>

#include <functional>

using namespace Qt::StringLiterals;
using orvika::settings::OptionsControls;
using orvika::settings::OptionsSnapshot;

namespace {

// The option fields without a window around them, as the snapshot sees them.
struct OptionFields
{
    OptionFields()
    {
        url.setText(u"https://orvika.example/"_s);
        login.setText(u"bob"_s);
        password.setText(u"secret"_s);
        for (QSpinBox& field : delays) {
            // The range has to come before the value: a spin box starts with 0 to 99 and would
            // clamp 300 to 99. These limits also let the rows below set exactly 100 and 100000.
            field.setRange(100, 100000);
            field.setValue(300);
        }
        minutes.setRange(1, 60);
        minutes.setValue(5);
        // The controls hold plain pointers into this object, so it has to outlive any use of them.
        controls.window = &window;
        controls.url = &url;
        controls.login = &login;
        controls.password = &password;
        controls.automatic = &automatic;
        controls.delayFields = {&delays[0], &delays[1], &delays[2]};
        controls.watch = &watch;
        controls.watchMinutes = &minutes;
    }

    QWidget window;
    QLineEdit url;
    QLineEdit login;
    QLineEdit password;
    QCheckBox automatic;
    std::array<QSpinBox, 3> delays;
    QCheckBox watch;
    QSpinBox minutes;
    OptionsControls controls;
};

using Edit = std::function<void(OptionFields&)>;

} // namespace

// Lets Qt Test carry the function type in a table column. The macro has to stand at global scope,
// outside the namespace.
Q_DECLARE_METATYPE(Edit)

class OptionsSnapshotTest final : public QObject
{
    Q_OBJECT

private slots:
    void editedField_countsAsChangedUntilTakenAgain_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<bool>("changed");
        const auto row = [](const char* name, Edit edit, bool changed) { QTest::newRow(name) << edit << changed; };
        row(
            "nothing", [](OptionFields&) {}, false);
        row(
            "url", [](OptionFields& f) { f.url.setText(u"https://other.example/"_s); }, true);
        row(
            "login", [](OptionFields& f) { f.login.setText(u"alice"_s); }, true);
        // "bob " against "bob" has to count, so the login is compared untrimmed.
        row(
            "login with a blank only", [](OptionFields& f) { f.login.setText(u"bob "_s); }, true);
        row(
            "password", [](OptionFields& f) { f.password.setText(u"secreT"_s); }, true);
        row(
            "automatic sign-in", [](OptionFields& f) { f.automatic.setChecked(true); }, true);
        row(
            "first delay", [](OptionFields& f) { f.delays[0].setValue(301); }, true);
        row(
            "second delay", [](OptionFields& f) { f.delays[1].setValue(100); }, true);
        row(
            "third delay", [](OptionFields& f) { f.delays[2].setValue(100000); }, true);
        row(
            "watcher", [](OptionFields& f) { f.watch.setChecked(true); }, true);
        row(
            "watcher's minutes", [](OptionFields& f) { f.minutes.setValue(6); }, true);
        row(
            "typed and typed back",
            [](OptionFields& f) {
                // Both fields pass through other values and end at the constructor's "secret" and
                // 300. A mere note that something was edited would fail this row; the values
                // themselves have to be compared.
                f.password.setText(u"other"_s);
                f.delays[1].setValue(999);
                f.password.setText(u"secret"_s);
                f.delays[1].setValue(300);
            },
            false);
        // The window is among the controls too, yet its geometry is no option and must not count.
        row(
            "window moved and resized", [](OptionFields& f) { f.window.setGeometry(200, 100, 640, 480); }, false);
    }

    void editedField_countsAsChangedUntilTakenAgain()
    {
        QFETCH(Edit, edit);
        QFETCH(bool, changed);
        OptionFields fields;
        OptionsSnapshot snapshot;
        snapshot.take(fields.controls);

        edit(fields);
        QCOMPARE(snapshot.changedSince(fields.controls), changed);
        snapshot.take(fields.controls);
        QVERIFY(!snapshot.changedSince(fields.controls));
    }

    void nothingTaken_countsAsChanged()
    {
        OptionFields fields;
        QVERIFY(OptionsSnapshot().changedSince(fields.controls));
    }

    void windowWithoutTheWatcher_comparesTheRest()
    {
        // Cleared before the snapshot is taken, so that both taking and comparing meet the null
        // pointers. The login edit then proves that the remaining fields are still compared.
        OptionFields fields;
        fields.controls.watch = nullptr;
        fields.controls.watchMinutes = nullptr;
        OptionsSnapshot snapshot;
        snapshot.take(fields.controls);
        QVERIFY(!snapshot.changedSince(fields.controls));
        fields.login.setText(u"alice"_s);
        QVERIFY(snapshot.changedSince(fields.controls));
    }
};

QTEST_MAIN(OptionsSnapshotTest)
#include "tst_options_snapshot.moc"
