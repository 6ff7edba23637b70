#include "form_resend_question.h"

#include "question_box.h"

using namespace Qt::StringLiterals;

namespace orvika::app {

bool askFormResend(QWidget* parent)
{
    // The same form sent twice may be an order placed twice: only a deliberate click sends it,
    // so "Отмена" is the default as well as the answer to Esc.
    return askQuestion(parent, u"Отправить данные формы повторно?"_s,
                       {{u"Отправить"_s, QMessageBox::AcceptRole}, {u"Отмена"_s, QMessageBox::RejectRole}}, 1, 1)
        == 0;
}

} // namespace orvika::app
