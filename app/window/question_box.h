#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

class QWidget;

namespace orvika::app {

// One answer a question offers: the caption of its button, and its role, which sets where the
// style places the button.
struct QuestionButton
{
    QString caption;
    QMessageBox::ButtonRole role;
};

// An escape index for a question whose Esc and close box mean "not now", an answer with no
// button of its own to show.
inline constexpr int kNoButtonShown = -1;

// Asks a question in a modal box with the program's title and a question icon, its text shown
// as text, never read as markup, the box wide enough for the whole caption. Enter presses
// buttons[defaultIndex]; Esc, closing the box, or a box ended without a press answer
// escapeIndex (kNoButtonShown included). Returns the index of the answer in `buttons`.
int askQuestion(QWidget* parent, const QString& text, const QList<QuestionButton>& buttons, int defaultIndex,
                int escapeIndex);

} // namespace orvika::app
