/*
 * Hands files and addresses to the desktop through one shared object, with the macOS path and the
 * path for other platforms chosen at compile time.
 */
#include "platform/ExportDesktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace kq {

namespace {

class SystemDesktop final : public ExportDesktop {
public:
    void revealFile(const QString& path) override {
#ifdef Q_OS_MACOS
        QProcess::startDetached(QStringLiteral("/usr/bin/open"), {QStringLiteral("-R"), path});
#else
        // Opens the folder, since opening the file would start a program for it:
        // /home/u/rules.json opens /home/u.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
#endif
    }

    bool openUrl(const QUrl& url) override {
#ifndef Q_OS_MACOS
        // xdg-open starts (and so "succeeds") even when nothing handles the scheme; ask first.
        QProcess query;
        query.start(QStringLiteral("xdg-mime"),
                    {QStringLiteral("query"), QStringLiteral("default"), "x-scheme-handler/" + url.scheme()});
        // Blocks the calling thread for up to three seconds; failing to start, a timeout or a
        // non-zero exit counts as no handler.
        if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
            return false;
        if (query.readAllStandardOutput().trimmed().isEmpty()) return false;
#endif
        return QDesktopServices::openUrl(url);
    }
};

} // namespace

ExportDesktop& ExportDesktop::system() {
    static SystemDesktop desktop;
    return desktop;
}

} // namespace kq
