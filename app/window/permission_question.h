#pragma once

#include <browser/permission_policy.h>

#include <QString>

class QWidget;

namespace orvika::app {

// Asks, in a modal box with the program's title, whether the site at `origin` may have
// `what`: "Разрешить" (the default, pressed by Enter) or "Запретить". Esc or closing the box
// answers "not now".
browser::PermissionAnswer askPermission(QWidget* parent, const QString& origin, const QString& what);

} // namespace orvika::app
