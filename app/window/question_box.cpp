#include "question_box.h"

#include "error_box.h"

#include <browser/plain_text.h>

#include <QPushButton>

namespace orvika::app {

int askQuestion(QWidget* parent, const QString& text, const QList<QuestionButton>& buttons, int defaultIndex,
                int escapeIndex)
{
    QMessageBox box(parent);
    box.setWindowTitle(kApplicationTitle);
    box.setIcon(QMessageBox::Question);
    box.setTextFormat(Qt::PlainText);
    box.setText(browser::plainText(text));
    QList<QPushButton*> shown;
    for (const QuestionButton& button : buttons)
        shown.append(box.addButton(button.caption, button.role));
    QPushButton* escape = nullptr;
    if (escapeIndex == kNoButtonShown) {
        // A message box takes Esc and its close button only through a button of its own; "not
        // now" is no choice to show, so its button stays hidden.
        escape = box.addButton(QMessageBox::Cancel);
        escape->hide();
    } else {
        escape = shown.at(escapeIndex);
    }
    box.setDefaultButton(shown.at(defaultIndex));
    box.setEscapeButton(escape);
    fitCaption(box);
    box.exec();
    const qsizetype pressed = shown.indexOf(box.clickedButton());
    return pressed < 0 ? escapeIndex : int(pressed);
}

} // namespace orvika::app
