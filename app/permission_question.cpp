#include "permission_question.h"

#include "error_box.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvika::app {

browser::PermissionAnswer askPermission(QWidget* parent, const QString& origin, const QString& what)
{
    QMessageBox box(parent);
    // The origin comes from the page: shown as text, never read as markup.
    setUpQuestion(box, u"Сайт %1 просит разрешения: %2."_s.arg(origin, what));
    QPushButton* allow = box.addButton(u"Разрешить"_s, QMessageBox::AcceptRole);
    QPushButton* refuse = box.addButton(u"Запретить"_s, QMessageBox::RejectRole);
    // A message box takes Esc and its close button only through a button of its own; "not
    // now" is no choice to show, so its button stays hidden.
    QPushButton* notNow = box.addButton(QMessageBox::Cancel);
    notNow->hide();
    box.setDefaultButton(allow);
    box.setEscapeButton(notNow);
    QAbstractButton* answer = askInBox(box);
    if (answer == allow)
        return browser::PermissionAnswer::Allow;
    if (answer == refuse)
        return browser::PermissionAnswer::Refuse;
    return browser::PermissionAnswer::NotNow;
}

} // namespace orvika::app
