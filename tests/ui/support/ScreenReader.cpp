/*
 * Records Qt's accessibility events as snapshots taken while each is delivered. Qt calls listen,
 * which drops unwanted types and invalid items and adds the rest to one process-wide list;
 * ScreenReader's members read or empty that list. Creating or destroying a ScreenReader clears it
 * and sets the handler, so only one should be alive at a time.
 */
#include "ScreenReader.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace kq::test {
namespace {

// Shared by the whole process because Qt's update handler is a plain function, with no object
// passed to it.
std::vector<Heard>& heardSoFar() {
    static std::vector<Heard> heard;
    return heard;
}

bool told(QAccessible::Event type) {
    switch (type) {
    case QAccessible::Focus:
    case QAccessible::StateChanged:
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::Selection:
    case QAccessible::SelectionAdd:
    case QAccessible::SelectionRemove: return true;
    default: return false;
    }
}

void listen(QAccessibleEvent* event) {
    if (!told(event->type())) return;
    QAccessibleInterface* item = event->accessibleInterface();
    if (!item || !item->isValid()) return;
    Heard heard;
    heard.type = event->type();
    heard.id = QAccessible::uniqueId(item);
    QObject* object = item->object();
    // An item without a QObject goes by its parent's, one level up only, so object may still be
    // null.
    if (!object && item->parent()) object = item->parent()->object();
    heard.object = object;
    heard.name = spokenName(item);
    heard.description = item->text(QAccessible::Description);
    heard.role = item->role();
    heard.focused = item->state().focused;
    const QWidget* focus = QApplication::focusWidget();
    if (object && object->isWidgetType() && focus) {
        const auto* widget = static_cast<const QWidget*>(object);
        // Either direction counts: a spin box has the keyboard while the line edit inside it holds
        // the focus.
        heard.hadKeyboard = widget == focus || focus->isAncestorOf(widget) || widget->isAncestorOf(focus);
    }
    // Menus take the keyboard their own way, without the focus.
    if (qobject_cast<QMenu*>(object) || qobject_cast<QMenuBar*>(object) || heard.role == QAccessible::MenuItem)
        heard.hadKeyboard = true;
    heardSoFar().push_back(heard);
}

QPlatformAccessibility* platform() {
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

} // namespace

ScreenReader::ScreenReader() {
    heardSoFar().clear();
    // Installed before accessibility is turned on, so that no event in between is lost.
    QAccessible::installUpdateHandler(listen);
    if (QPlatformAccessibility* accessibility = platform()) accessibility->setActive(true);
    if (!QAccessible::isActive()) qWarning("the platform gives no accessibility to turn on");
}

ScreenReader::~ScreenReader() {
    if (QPlatformAccessibility* accessibility = platform()) accessibility->setActive(false);
    QAccessible::installUpdateHandler(nullptr);
    heardSoFar().clear();
}

// The live list, not a copy: a later event can invalidate iterators and references into it.
const std::vector<Heard>& ScreenReader::heard() const { return heardSoFar(); }

std::vector<Heard> ScreenReader::focusMoves() const {
    std::vector<Heard> moves;
    for (const Heard& heard : heardSoFar())
        if (heard.type == QAccessible::Focus) moves.push_back(heard);
    return moves;
}

Heard ScreenReader::lastFocus() const {
    const auto moves = focusMoves();
    return moves.empty() ? Heard{} : moves.back();
}

void ScreenReader::clear() { heardSoFar().clear(); }

QString spokenName(QAccessibleInterface* item) {
    if (!item) return {};
    // The first label with text wins: a field named "Width" but labelled "Size" is read as "Size".
    // Null or empty labels are passed over.
    for (const auto& [label, relation] : item->relations(QAccessible::Label)) {
        const QString text = label ? label->text(QAccessible::Name) : QString();
        if (!text.isEmpty()) return text;
    }
    return item->text(QAccessible::Name);
}

} // namespace kq::test
