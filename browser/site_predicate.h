#pragma once

#include <QUrl>

#include <functional>

namespace orvika::browser {

// Tells whether an address belongs to the site the program signs in to: the one rule that
// every decision handing the user's actions to a page asks.
using SitePredicate = std::function<bool(const QUrl& url)>;

} // namespace orvika::browser
