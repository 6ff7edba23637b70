// orvika-test-site: serves a folder of fixture pages on the loopback address
// and prints what the browser sends, so the program can be tried by hand
// against a sample site. The first line of output is the base address.

#include "local_test_site.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using orvika::testing::FixtureFolder;
using orvika::testing::LocalTestSite;
using orvika::testing::Response;
using orvika::testing::Request;

namespace {

// A signal handler may only do async-signal-safe work, so it writes a byte to
// a socket pair and the event loop quits when the byte arrives.
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

bool quitOnTerminationSignals(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return false;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

// One line per request. Form fields are shown so a sign-in can be followed,
// except the password, of which only the length is printed.
QString describe(const Request& request)
{
    QString line = QString::fromLatin1(request.method) + u' ' + request.path;
    for (const auto& [name, value] : request.query.queryItems(QUrl::FullyDecoded))
        line += u"\n    "_s + name + u'=' + value;
    if (request.method == "POST") {
        const auto fields = request.form().queryItems(QUrl::FullyDecoded);
        for (const auto& [name, value] : fields) {
            line += u' ' + name + u'=';
            if (name == u"passwd")
                line += u"<hidden, "_s + QString::number(value.size()) + u" chars>"_s;
            else
                line += value;
        }
    }
    return line;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"orvika-test-site"_s);

    QCommandLineParser options;
    options.setApplicationDescription(u"Serves a folder of pages on 127.0.0.1 and prints each request."_s);
    options.addHelpOption();
    const QCommandLineOption pagesOption(u"pages"_s, u"The folder to serve."_s, u"dir"_s);
    const QCommandLineOption portOption(u"port"_s, u"The port to listen on (default: any free one)."_s, u"n"_s, u"0"_s);
    const QCommandLineOption timesOption(u"times"_s,
                                         u"Start each request's line with the time it arrived (ms since the epoch)."_s);
    const QCommandLineOption laterOption(
        u"later"_s, u"From the second request of PATH on, answer with FILE of the folder instead."_s, u"PATH=FILE"_s);
    options.addOption(pagesOption);
    options.addOption(laterOption);
    options.addOption(portOption);
    options.addOption(timesOption);
    options.process(app);

    QTextStream err(stderr);
    if (!options.isSet(pagesOption) || !QDir(options.value(pagesOption)).exists()) {
        err << "orvika-test-site: --pages must name an existing folder\n";
        return 2;
    }
    bool portOk = false;
    const uint port = options.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "orvika-test-site: --port must be a number from 0 to 65535\n";
        return 2;
    }

    if (!quitOnTerminationSignals(app)) {
        err << "orvika-test-site: cannot install the signal handlers\n";
        return 1;
    }

    LocalTestSite site;
    site.servePagesFrom(options.value(pagesOption));
    // A page that changes once it has been seen: the sample's notification page gains a
    // notification after the program's first visit.
    for (const QString& later : options.values(laterOption)) {
        const QString path = later.section(u'=', 0, 0);
        const QString file = later.section(u'=', 1);
        if (path.isEmpty() || file.isEmpty()) {
            err << "orvika-test-site: --later takes PATH=FILE\n";
            return 2;
        }
        const FixtureFolder folder(options.value(pagesOption));
        site.setHandler(path, [folder, path, file, served = 0](const Request&) mutable {
            return folder.answer(served++ == 0 ? path : u'/' + file).value_or(Response::notFound());
        });
    }
    if (!site.start(static_cast<quint16>(port))) {
        err << "orvika-test-site: cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }

    QTextStream out(stdout);
    out << site.url().toString() << Qt::endl;
    QObject::connect(&site, &LocalTestSite::requestReceived, &app,
                     [&out, times = options.isSet(timesOption)](const Request& request) {
                         if (times)
                             out << QDateTime::currentMSecsSinceEpoch() << u' ';
                         out << describe(request) << Qt::endl;
                     });

    return app.exec();
}
