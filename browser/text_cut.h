#pragma once

#include <QString>
#include <QStringView>

namespace orvika::browser {

// Cuts a text that others wrote short enough to keep or show, counting code points as a
// reader counts characters: a text of at most `limit` code points stays whole, a longer one
// keeps its first `limit` - 1 and ends in "…". A surrogate pair is one code point and is never
// split; half a pair on its own counts as one. `limit` is at least 1.
QString cutText(QStringView text, qsizetype limit);

} // namespace orvika::browser
