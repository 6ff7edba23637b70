#include "permission_question.h"

#include "question_box.h"

using namespace Qt::StringLiterals;

namespace orvika::app {

browser::PermissionAnswer askPermission(QWidget* parent, const QString& origin, const QString& what)
{
    // The origin comes from the page: the question shows it as text, never as markup.
    switch (askQuestion(parent, u"Сайт %1 просит разрешения: %2."_s.arg(origin, what),
                        {{u"Разрешить"_s, QMessageBox::AcceptRole}, {u"Запретить"_s, QMessageBox::RejectRole}}, 0,
                        kNoButtonShown)) {
    case 0:
        return browser::PermissionAnswer::Allow;
    case 1:
        return browser::PermissionAnswer::Refuse;
    default:
        return browser::PermissionAnswer::NotNow;
    }
}

} // namespace orvika::app
