// Starts as the program does as far as the one-copy lock: `name SETTINGS` prints the name
// the lock and socket take; `start SETTINGS` takes the lock or asks the running copy, and
// prints how the start went and where the lock is.
#include <app/desktop/single_instance.h>

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    const std::filesystem::path settings = arguments.at(2).toStdString();
    QTextStream out(stdout);
    if (arguments.at(1) == QLatin1String("name")) {
        out << orvika::app::SingleInstance::nameFor(settings) << Qt::endl;
        return 0;
    }
    using Start = orvika::app::SingleInstance::Start;
    orvika::app::SingleInstance instance(settings);
    const Start start = instance.start();
    out << (start == Start::OnlyCopy               ? "only"
                : start == Start::RunningCopyAsked ? "asked"
                                                   : "silent")
        << ' ' << instance.lockFileName() << Qt::endl;
    return 0;
}
