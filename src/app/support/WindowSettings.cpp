/*
 * Puts window state behind an optional QSettings INI store: the getters and setters go to
 * settings_ when it exists, and otherwise give an empty or false value or drop the write. Values
 * set may wait in memory until sync(), which the destructor also calls, so closing normally writes
 * them out.
 */
#include "app/support/WindowSettings.h"

#include <QSettings>
#include <QStandardPaths>

namespace kq {
namespace {

const QString kGeometry = QStringLiteral("window/geometry");
const QString kInspector = QStringLiteral("window/inspector");

// A panel's caption as a settings key (a key must not hold slashes).
QString folderKey(const QString& panel) {
    // Percent-encoding turns a slash into %2F, so the caption Open/Save gives panels/Open%2FSave
    // and not a nested group. The encoded text is pure ASCII, so fromLatin1 loses nothing.
    return QStringLiteral("panels/") + QString::fromLatin1(panel.toUtf8().toPercentEncoding());
}

} // namespace

WindowSettings::WindowSettings(const QString& path) {
    if (!path.isEmpty()) settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

WindowSettings::~WindowSettings() { sync(); }

QString WindowSettings::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/window.ini");
}

QByteArray WindowSettings::geometry() const {
    return settings_ ? settings_->value(kGeometry).toByteArray() : QByteArray();
}

void WindowSettings::setGeometry(const QByteArray& geometry) {
    if (settings_) settings_->setValue(kGeometry, geometry);
}

bool WindowSettings::inspectorPresented() const { return settings_ && settings_->value(kInspector, false).toBool(); }

void WindowSettings::setInspectorPresented(bool presented) {
    if (settings_) settings_->setValue(kInspector, presented);
}

QString WindowSettings::folder(const QString& panel) const {
    return settings_ ? settings_->value(folderKey(panel)).toString() : QString();
}

void WindowSettings::setFolder(const QString& panel, const QString& folder) {
    if (settings_) settings_->setValue(folderKey(panel), folder);
}

void WindowSettings::sync() {
    if (settings_) settings_->sync();
}

} // namespace kq
