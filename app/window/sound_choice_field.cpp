/*
 * Edits one SoundOptions value, which m_value holds; the widgets only mirror it. The user's picks
 * go through kindChosen() or fileChosen(), which change m_value, redraw with showValue() and then
 * emit changed(), so a listener that calls value() already gets the new choice. setValue() takes
 * the same way without the signal. The file dialog runs on its own after chooseFile() returns, and
 * until it reports a file m_value keeps the previous choice.
 */
#include "sound_choice_field.h"

#include "elided_label.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QStandardPaths>

namespace orvika::app {

using settings::SoundOptions;
using namespace Qt::StringLiterals;

namespace {

int kindData(SoundOptions::Kind kind)
{
    return static_cast<int>(kind);
}

} // namespace

SoundChoiceField::SoundChoiceField(QWidget* parent)
    : QWidget(parent)
    , m_kind(new QComboBox(this))
    , m_fileName(new ElidedLabel(this))
    , m_choose(new QPushButton(u"Выбрать…"_s, this))
    , m_play(new QPushButton(u"Проверить"_s, this))
{
    m_kind->addItem(u"нет"_s, kindData(SoundOptions::Kind::Off));
    m_kind->addItem(u"звук рабочего стола"_s, kindData(SoundOptions::Kind::Desktop));
    m_kind->addItem(u"файл…"_s, kindData(SoundOptions::Kind::File));
    // A file's name, however long, never widens the field: it is cut to the room there is.
    m_fileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(m_kind, 0, 0);
    grid->addWidget(m_play, 0, 1);
    grid->addWidget(m_fileName, 1, 0);
    grid->addWidget(m_choose, 1, 1);
    grid->setColumnStretch(0, 1);

    // activated comes from the user's picks alone, not from setCurrentIndex(), so showValue() can
    // move the box without landing in kindChosen() again.
    connect(m_kind, &QComboBox::activated, this, &SoundChoiceField::kindChosen);
    connect(m_choose, &QPushButton::clicked, this, &SoundChoiceField::chooseFile);
    connect(m_play, &QPushButton::clicked, this, [this] { emit playRequested(m_value); });
    showValue();
}

SoundOptions SoundChoiceField::value() const
{
    return m_value;
}

void SoundChoiceField::setValue(const SoundOptions& value)
{
    m_value = value;
    showValue();
}

QString SoundChoiceField::fileFilter()
{
#ifdef Q_OS_WIN
    // The system's PlaySound reads WAV alone.
    return u"Звуки (*.wav);;Все файлы (*)"_s;
#else
    // libcanberra reads WAV and Ogg Vorbis, whatever sound system it plays through.
    return u"Звуки (*.oga *.ogg *.wav);;Все файлы (*)"_s;
#endif
}

void SoundChoiceField::kindChosen(int index)
{
    const auto kind = static_cast<SoundOptions::Kind>(m_kind->itemData(index).toInt());
    // Only without a path does File have to wait for the dialog; m_value is untouched and nothing
    // is emitted until a file comes.
    if (kind == SoundOptions::Kind::File && m_value.file.isEmpty()) {
        chooseFile();
        return;
    }
    if (kind == m_value.kind)
        return;
    // The path stays when the kind moves to Off or Desktop, so coming back to File needs no new
    // choice.
    m_value.kind = kind;
    showValue();
    emit changed();
}

void SoundChoiceField::chooseFile()
{
    // m_dialog turns null by itself once the closed dialog is deleted, so a second request raises
    // the open one instead of stacking another.
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    const QString folder = m_value.file.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::MusicLocation)
                                                  : QFileInfo(m_value.file).absolutePath();
    // Window-modal and not waited for, so that the window's timers and checks go on meanwhile.
    m_dialog = new QFileDialog(this, u"Звук нового на сайте"_s, folder, fileFilter());
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->setFileMode(QFileDialog::ExistingFile);
    m_dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!m_value.file.isEmpty())
        m_dialog->selectFile(m_value.file);
    connect(m_dialog, &QFileDialog::fileSelected, this, &SoundChoiceField::fileChosen);
    // The box may already read "файл…" while m_value says otherwise; cancelling draws it from
    // m_value again.
    connect(m_dialog, &QFileDialog::rejected, this, &SoundChoiceField::showValue);
    m_dialog->open();
}

void SoundChoiceField::fileChosen(const QString& file)
{
    // A chosen file switches the kind to File too, even from Desktop; the same file again under
    // File emits nothing.
    const SoundOptions chosen{SoundOptions::Kind::File, file};
    if (chosen == m_value)
        return;
    m_value = chosen;
    showValue();
    emit changed();
}

void SoundChoiceField::showValue()
{
    m_kind->setCurrentIndex(m_kind->findData(kindData(m_value.kind)));
    m_fileName->setFullText(QFileInfo(m_value.file).fileName());
    m_fileName->setEnabled(m_value.kind == SoundOptions::Kind::File);
    m_play->setEnabled(m_value.kind != SoundOptions::Kind::Off);
}

} // namespace orvika::app
