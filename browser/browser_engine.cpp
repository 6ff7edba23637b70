/*
 * Two independent steps for setting up the engine: one looks for the helper program on disk and
 * throws if it cannot be run, the other writes limits into a profile's settings, which its pages
 * inherit.
 */
#include "browser_engine.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QString>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace orvika::browser {

void ensureBrowserEngineAvailable()
{
    // The engine looks for its helper process in the same places.
    QString helper = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    // A path set in the environment wins outright: if it is wrong, the function throws and does
    // not try Qt's own folder.
    if (helper.isEmpty())
        helper = QDir(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)).filePath(u"QtWebEngineProcess"_s);
    const QFileInfo info(helper);
    // Folders usually carry the execute permission too, so isExecutable alone would let one pass.
    if (!info.isFile() || !info.isExecutable()) {
        throw std::runtime_error(u"Браузерный движок не может запуститься: нет его вспомогательной программы %1"_s
                                     .arg(QDir::toNativeSeparators(helper))
                                     .toStdString());
    }
}

void restrictPagesOf(QWebEngineProfile& profile)
{
    QWebEngineSettings* settings = profile.settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
}

} // namespace orvika::browser
