#include "form_resend_question.h"

#include "error_box.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvika::app {

bool askFormResend(QWidget* parent)
{
    QMessageBox box(parent);
    setUpQuestion(box, u"Отправить данные формы повторно?"_s);
    QPushButton* send = box.addButton(u"Отправить"_s, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(u"Отмена"_s, QMessageBox::RejectRole);
    // The same form sent twice may be an order placed twice: only a deliberate click sends it.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    return askInBox(box) == send;
}

} // namespace orvika::app
