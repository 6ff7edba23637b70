#include "permission_question.h"

#include "error_box.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvika::app {

bool askPermission(QWidget* parent, const QString& origin, const QString& what)
{
    QMessageBox box(parent);
    box.setWindowTitle(kApplicationTitle);
    box.setIcon(QMessageBox::Question);
    // The origin comes from the page: shown as text, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(u"Сайт %1 просит разрешения: %2."_s.arg(origin, what));
    QPushButton* allow = box.addButton(u"Разрешить"_s, QMessageBox::AcceptRole);
    QPushButton* refuse = box.addButton(u"Запретить"_s, QMessageBox::RejectRole);
    box.setDefaultButton(allow);
    box.setEscapeButton(refuse);
    fitCaption(box);
    box.exec();
    return box.clickedButton() == allow;
}

} // namespace orvika::app
