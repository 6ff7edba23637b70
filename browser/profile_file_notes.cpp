/*
 * Keeps at most one note per path and signals the joined text whenever the list changes.
 */
#include "profile_file_notes.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvika::browser {

void ProfileFileNotes::say(const QString& path, const QString& note)
{
    const auto same = std::find_if(m_notes.begin(), m_notes.end(), [&path](const Note& n) { return n.path == path; });
    if (same != m_notes.end()) {
        // The same note again neither signals nor moves to the front.
        if (same->text == note)
            return;
        m_notes.erase(same);
    } else if (note.isEmpty()) {
        return;
    }
    // A changed note was erased above, so it counts as newest.
    if (!note.isEmpty())
        m_notes.prepend({path, note});
    emit changed(text());
}

QString ProfileFileNotes::text() const
{
    QStringList lines;
    for (const Note& note : m_notes)
        lines.append(note.text);
    return lines.join(u"; "_s);
}

} // namespace orvika::browser
