// orvika_bare_view: the least a Qt WebEngine program can do to show one page, the floor
// that the start-up benchmark holds orvika against. One view in its own top-level window,
// on the engine's default profile, loading the address given as the only argument.

#include "window_rules.h"

#include <QApplication>
#include <QStringList>
#include <QTextStream>
#include <QUrl>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    // As in orvika: the engine wants shared OpenGL contexts set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);

    const QStringList arguments = QCoreApplication::arguments();
    const QUrl address = arguments.size() == 2 ? QUrl(arguments.at(1), QUrl::StrictMode) : QUrl();
    if (!address.isValid() || address.isRelative()) {
        QTextStream(stderr) << u"usage: orvika_bare_view <web address>\n"_s;
        return 2;
    }

    // The size orvika's browser pane takes in its window at the laid-out size, so that both
    // engines lay out and compose the same page area.
    QWebEngineView view;
    view.resize(orvika::app::paneSizeFor(orvika::app::kLaidOutOuterSize, orvika::app::kHeaderHeight));
    // orvika starts loading while it builds its window, before showing it; so does this.
    view.load(address);
    view.show();
    return QApplication::exec();
}
