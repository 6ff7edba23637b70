#include <app/window/sound_choice_field.h>
#include <app/window/window_font.h>

#include "gui_test_main.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using orvika::app::SoundChoiceField;
using orvika::settings::SoundOptions;

namespace {

QPushButton* buttonCalled(const QWidget& field, const QString& caption)
{
    for (QPushButton* button : field.findChildren<QPushButton*>()) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

QComboBox* kindBox(const QWidget& field)
{
    return field.findChild<QComboBox*>();
}

} // namespace

// The options tab's choice of the sound: what it shows of a value, what the user's choice of a
// file does to it, and the room it takes.
class SoundChoiceFieldTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QFile sound(m_folder.filePath(u"bell.wav"_s));
        QVERIFY(sound.open(QIODevice::WriteOnly));
    }

    void value_showsAndIsAskedToPlay_data()
    {
        QTest::addColumn<SoundOptions>("value");
        QTest::addColumn<QString>("kindShown");
        QTest::addColumn<QString>("fileShown");
        QTest::newRow("none, a file kept for later")
            << SoundOptions{SoundOptions::Kind::Off, u"/sounds/bell.wav"_s} << u"нет"_s << u"bell.wav"_s;
        QTest::newRow("the desktop's sound")
            << SoundOptions{SoundOptions::Kind::Desktop, {}} << u"звук рабочего стола"_s << QString();
        QTest::newRow("a file") << SoundOptions{SoundOptions::Kind::File, u"/sounds/bell.wav"_s} << u"файл…"_s
                                << u"bell.wav"_s;
    }

    // "Проверить" asks for the value shown, and is there to press only when there is a sound.
    void value_showsAndIsAskedToPlay()
    {
        QFETCH(SoundOptions, value);
        QFETCH(QString, kindShown);
        QFETCH(QString, fileShown);
        SoundChoiceField field;
        QSignalSpy changed(&field, &SoundChoiceField::changed);
        QSignalSpy playRequested(&field, &SoundChoiceField::playRequested);
        field.setValue(value);
        field.resize(249, 60);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));

        QCOMPARE(field.value(), value);
        QCOMPARE(kindBox(field)->currentText(), kindShown);
        const QList<QLabel*> labels = field.findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == fileShown; }));
        QPushButton* play = buttonCalled(field, u"Проверить"_s);
        QVERIFY(play);
        QTest::mouseClick(play, Qt::LeftButton);
        if (value.kind == SoundOptions::Kind::Off) {
            QVERIFY(!play->isEnabled());
            QCOMPARE(playRequested.count(), 0);
        } else {
            QCOMPARE(playRequested.count(), 1);
            QCOMPARE(playRequested.first().first().value<SoundOptions>(), value);
        }
        QCOMPARE(changed.count(), 0);
    }

    // "файл…" without a file opens the file dialog; closing it without a file goes back to the
    // choice before, and a file chosen in it becomes the value, once.
    void fileKind_isChosenThroughTheDialog()
    {
        SoundChoiceField field;
        QSignalSpy changed(&field, &SoundChoiceField::changed);
        field.setValue({SoundOptions::Kind::Desktop, {}});
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QComboBox* kind = kindBox(field);
        kind->setFocus();

        QTest::keyClick(kind, Qt::Key_Down);
        QTRY_VERIFY(field.findChild<QFileDialog*>() && field.findChild<QFileDialog*>()->isVisible());
        field.findChild<QFileDialog*>()->reject();
        QTRY_VERIFY(!field.findChild<QFileDialog*>());
        QCOMPARE(kind->currentText(), u"звук рабочего стола"_s);
        QCOMPARE(field.value(), (SoundOptions{SoundOptions::Kind::Desktop, {}}));
        QCOMPARE(changed.count(), 0);

        QTest::keyClick(kind, Qt::Key_Down);
        QTRY_VERIFY(field.findChild<QFileDialog*>() && field.findChild<QFileDialog*>()->isVisible());
        QFileDialog* dialog = field.findChild<QFileDialog*>();
        dialog->selectFile(m_folder.filePath(u"bell.wav"_s));
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog keeps its own override protected
        QTRY_VERIFY(!field.findChild<QFileDialog*>());
        QCOMPARE(field.value(), (SoundOptions{SoundOptions::Kind::File, m_folder.filePath(u"bell.wav"_s)}));
        QCOMPARE(kind->currentText(), u"файл…"_s);
        QCOMPARE(changed.count(), 1);

        // With a file chosen before, "нет" and back to "файл…" need no dialog.
        QTest::keyClick(kind, Qt::Key_Home);
        QCOMPARE(field.value().kind, SoundOptions::Kind::Off);
        QTest::keyClick(kind, Qt::Key_End);
        QVERIFY(!field.findChild<QFileDialog*>());
        QCOMPARE(field.value(), (SoundOptions{SoundOptions::Kind::File, m_folder.filePath(u"bell.wav"_s)}));
        QCOMPARE(changed.count(), 3);
    }

    // The options tab's groups are 249 pixels wide; in the window's font the field asks for no
    // more, however long the file's name.
    void field_fitsTheOptionsGroup()
    {
        SoundChoiceField field;
        field.setFont(orvika::app::windowFont());
        field.setValue({SoundOptions::Kind::File, u"/sounds/"_s + QString(200, u'x') + u".wav"_s});
        const QSize hint = field.sizeHint();
        QVERIFY2(hint.width() <= 249 && hint.height() <= 80,
                 qPrintable(u"%1 x %2"_s.arg(hint.width()).arg(hint.height())));
        field.resize(hint);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        for (const QWidget* child : field.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QVERIFY2(field.rect().contains(child->geometry()), child->metaObject()->className());
            QVERIFY2(child->width() >= child->minimumSizeHint().width() || qobject_cast<const QLabel*>(child),
                     child->metaObject()->className());
        }
    }

private:
    QTemporaryDir m_folder;
};

ORVIKA_GUI_TEST_MAIN(SoundChoiceFieldTest)
#include "tst_sound_choice_field.moc"
