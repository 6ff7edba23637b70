/*
 * Supplies the script that reports a document's address and readyState, and judges its answer.
 */
#include "document_arrival.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace orvika::browser {

const QString& documentArrivalStep()
{
    static const QString body =
        u"return { href: String(document.location.href), state: String(document.readyState) };"_s;
    return body;
}

bool documentHasArrived(const StepOutcome& looked, const QUrl& asked)
{
    // Fragments are dropped on both sides, so /a#x counts as /a; interactive passes as well as
    // complete.
    const QVariantMap shown = looked.value.toMap();
    return looked.ok
        && QUrl(shown.value(u"href"_s).toString()).adjusted(QUrl::RemoveFragment)
        == asked.adjusted(QUrl::RemoveFragment)
        && shown.value(u"state"_s).toString() != u"loading"_s;
}

} // namespace orvika::browser
