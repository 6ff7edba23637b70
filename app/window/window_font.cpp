/*
 * Puts together the window's font as a list of families, first trying once to have the preferred
 * one loaded.
 */
#include "window_font.h"

#include <QFontDatabase>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvika::app {

namespace {

void makeTahomaAvailable()
{
    // A local static is initialised once per process, so later calls skip the search and the
    // loading; a file that fails to load is passed over.
    static const bool done = [] {
        if (QFontDatabase::families().contains(u"Tahoma"_s))
            return true;
        const QString wineFonts = u"/usr/share/wine/fonts/"_s;
        for (const QString& file : {u"tahoma.ttf"_s, u"tahomabd.ttf"_s})
            QFontDatabase::addApplicationFont(wineFonts + file);
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

QFont windowFont()
{
    makeTahomaAvailable();
    QFont font;
    font.setFamilies({u"Tahoma"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

} // namespace orvika::app
