#pragma once

#include <QString>
#include <QStringView>

namespace orvika::browser {

// The form of a Russian word that goes with a count: `one` after 1, 21, 101 ("1 новое
// уведомление"), `few` after 2 to 4, 22 to 24 ("2 новых уведомления"), `many` after 0, 5 to
// 20, 25 ("5 новых уведомлений"); 11 to 14 always take `many`.
QString russianPlural(qint64 count, QStringView one, QStringView few, QStringView many);

} // namespace orvika::browser
