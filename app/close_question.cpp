#include "close_question.h"

#include "error_box.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvika::app {

CloseAnswer askToSaveOptions(QWidget* parent)
{
    QMessageBox box(parent);
    box.setWindowTitle(kApplicationTitle);
    box.setIcon(QMessageBox::Question);
    box.setText(u"Сохранить изменения настроек?"_s);
    QPushButton* save = box.addButton(u"Сохранить"_s, QMessageBox::AcceptRole);
    QPushButton* dontSave = box.addButton(u"Не сохранять"_s, QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(u"Отмена"_s, QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return CloseAnswer::Save;
    if (box.clickedButton() == dontSave)
        return CloseAnswer::DontSave;
    return CloseAnswer::Cancel;
}

} // namespace orvika::app
