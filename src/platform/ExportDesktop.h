#pragma once

// The desktop that a written rule or configuration file is handed to, behind an interface so
// tests can answer it.

#include <QString>
#include <QUrl>

namespace kq {

// The desktop services the hand-over uses.
class ExportDesktop {
public:
    virtual ~ExportDesktop() = default;
    // Shows the written file in the file manager (its folder, where a file cannot be selected).
    virtual void revealFile(const QString& path) = 0;
    // Opens the address; false when no program takes it.
    virtual bool openUrl(const QUrl& url) = 0;
    // macOS: Finder and Launch Services. Elsewhere: the folder through the desktop, and the
    // address only when a handler for its scheme is registered (xdg-mime).
    static ExportDesktop& system();
};

} // namespace kq
