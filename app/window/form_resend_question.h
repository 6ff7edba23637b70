#pragma once

class QWidget;

namespace orvika::app {

// Asks, in a modal box with the program's title, whether a reload may send a form's data
// again: "Отправить" or "Отмена", the default, which Esc and closing the box press too.
// True only for "Отправить".
bool askFormResend(QWidget* parent);

} // namespace orvika::app
