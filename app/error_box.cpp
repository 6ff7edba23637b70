/*
 * Shows message boxes with a single OK button; both public calls go through showBox() and return
 * once the user has closed the box.
 */
#include "error_box.h"

#include <QMessageBox>

namespace orvika::app {

QString errorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

namespace {

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, kApplicationTitle, text, QMessageBox::Ok, parent);
    // Angle brackets in a message are shown as typed, not read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void showErrorBox(QWidget* parent, const QString& message)
{
    showBox(parent, QMessageBox::Critical, errorBoxText(message));
}

void showMessageBox(QWidget* parent, const QString& text)
{
    showBox(parent, QMessageBox::NoIcon, text);
}

} // namespace orvika::app
