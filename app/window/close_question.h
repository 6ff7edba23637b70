#pragma once

class QWidget;

namespace orvika::app {

enum class CloseAnswer { Save, DontSave, Cancel };

// Asks, as the window closes, whether the options changed since they were last loaded or
// saved are to be saved first. Escape, or closing the box, is "Отмена": the window stays.
CloseAnswer askToSaveOptions(QWidget* parent);

} // namespace orvika::app
