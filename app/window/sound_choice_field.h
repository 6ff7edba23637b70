#pragma once

#include <settings/options.h>

#include <QPointer>
#include <QWidget>

class QComboBox;
class QFileDialog;
class QPushButton;

namespace orvika::app {

class ElidedLabel;

// The choice of the sound that tells of something new, for the options tab: nothing, the
// desktop's own sound or a sound file, with "Выбрать…" for the file and "Проверить" to hear
// the choice. Two rows that fit the tab's groups, 249 pixels wide; the file's name is cut to
// the room it has. The field plays nothing itself: "Проверить" asks for the sound through
// playRequested, which the program hands to whatever plays its sounds.
class SoundChoiceField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SoundChoiceField)

public:
    explicit SoundChoiceField(QWidget* parent = nullptr);

    settings::SoundOptions value() const;
    // Shows `value`; changed() is for the user's changes alone, so this sends none.
    void setValue(const settings::SoundOptions& value);

    // What the file dialog offers: the formats the platform's sound system reads.
    static QString fileFilter();

signals:
    void changed();
    void playRequested(const settings::SoundOptions& choice);

private:
    void kindChosen(int index);
    // A file dialog that is not closed yet keeps the value as it was: "файл…" chosen without
    // a file goes back to the choice before it.
    void chooseFile();
    void fileChosen(const QString& file);
    void showValue();

    QComboBox* m_kind;
    ElidedLabel* m_fileName;
    QPushButton* m_choose;
    QPushButton* m_play;
    settings::SoundOptions m_value;
    QPointer<QFileDialog> m_dialog;
};

} // namespace orvika::app
