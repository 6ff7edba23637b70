#pragma once

#include <QDateTime>
#include <QString>

namespace orvika::app {

// When a notification came, as short as a menu entry wants it, in the user's local time:
// "14:02" today, "вчера" yesterday, "12 дек" earlier this year, "12 дек 2025" before it;
// empty when unknown.
QString receivedWhen(const QDateTime& when, const QDateTime& now);

} // namespace orvika::app
