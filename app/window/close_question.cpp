/*
 * Puts the save question through askQuestion with fixed buttons and turns the index it returns
 * into a CloseAnswer, so the case numbers must follow the order of the button list.
 */
#include "close_question.h"

#include "question_box.h"

using namespace Qt::StringLiterals;

namespace orvika::app {

CloseAnswer askToSaveOptions(QWidget* parent)
{
    switch (askQuestion(parent, u"Сохранить изменения настроек?"_s,
                        {{u"Сохранить"_s, QMessageBox::AcceptRole},
                         {u"Не сохранять"_s, QMessageBox::DestructiveRole},
                         {u"Отмена"_s, QMessageBox::RejectRole}},
                        0, 2)) {
    case 0:
        return CloseAnswer::Save;
    case 1:
        return CloseAnswer::DontSave;
    // Index 2 is the escape index as well, so a box ended without a press cancels the close.
    default:
        return CloseAnswer::Cancel;
    }
}

} // namespace orvika::app
