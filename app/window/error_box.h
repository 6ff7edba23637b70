#pragma once

#include <QString>

#include <exception>
#include <utility>

class QMessageBox;
class QWidget;

namespace orvika::app {

// The program's title: the caption of every message box.
inline const QString kApplicationTitle = QStringLiteral("Окно orvika");

// The error's message as the error box shows it: a full stop is added when the last
// character sorts after ".", so "abc" gains one and "Done." or "(1)" do not.
QString errorBoxText(const QString& message);

// The standard error box: stop icon, one OK button, the program's title as caption.
void showErrorBox(QWidget* parent, const QString& message);

// A plain message: no icon, one OK button, the program's title as caption.
void showMessageBox(QWidget* parent, const QString& text);

// Makes a box wide enough for a window manager's title bar to show its whole caption. Qt
// leaves room for the caption in the application's own font and little more, so over a short
// message such as "Записано" the desktop's bolder title font and the frame's buttons cut
// "Окно orvika" down to "...". Call it once the box has its caption, icon and texts.
void fitCaption(QMessageBox& box);

// Runs an event handler; an error that escapes it ends the handler there and is shown in
// the error box, and the program goes on.
template <typename Handler>
void runReportingErrors(QWidget* parent, Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        showErrorBox(parent, QString::fromUtf8(error.what()));
    }
}

} // namespace orvika::app
