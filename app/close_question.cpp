/*
 * Puts the question about changed options in a message box, runs it through askInBox and maps the
 * returned button to a CloseAnswer.
 */
#include "close_question.h"

#include "error_box.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvika::app {

CloseAnswer askToSaveOptions(QWidget* parent)
{
    QMessageBox box(parent);
    setUpQuestion(box, u"Сохранить изменения настроек?"_s);
    QPushButton* save = box.addButton(u"Сохранить"_s, QMessageBox::AcceptRole);
    QPushButton* dontSave = box.addButton(u"Не сохранять"_s, QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(u"Отмена"_s, QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    QAbstractButton* answer = askInBox(box);
    if (answer == save)
        return CloseAnswer::Save;
    if (answer == dontSave)
        return CloseAnswer::DontSave;
    // Any other result, a null pointer included, counts as Cancel, so options are neither saved
    // nor dropped unless one of those two buttons was the answer.
    return CloseAnswer::Cancel;
}

} // namespace orvika::app
