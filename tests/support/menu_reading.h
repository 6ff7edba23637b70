#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>

namespace orvika::testing {

// A menu as the user reads it: "**text**" in bold, "(text)" greyed, "[x] text" ticked, "---" a
// separator; hidden entries, and what a menu shows at an entry's right (its time), left out.
inline QStringList readMenu(const QMenu* menu)
{
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator()) {
            entries << QStringLiteral("---");
            continue;
        }
        QString text = action->text().section(u'\t', 0, 0);
        if (action->isChecked())
            text = QStringLiteral("[x] ") + text;
        if (action->font().bold())
            text = QStringLiteral("**") + text + QStringLiteral("**");
        if (!action->isEnabled())
            text = u'(' + text + u')';
        entries << text;
    }
    return entries;
}

// The menu's entry that reads `text`, or null.
inline QAction* menuEntry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text().section(u'\t', 0, 0) == text)
            return action;
    }
    return nullptr;
}

} // namespace orvika::testing
