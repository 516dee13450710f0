#include "views/canvas/KeyboardFocus.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTimer>

#include "model/actions/Macro.h"
#include "model/actions/OutputAndDisplay.h"
#include "model/actions/ToDetail.h"
#include "model/document/Configuration.h"
#include "model/document/FromDetail.h"
#include "model/document/KeyboardKey.h"
#include "model/document/Rows.h"
#include "keycodes/Layer.h"
#include "views/canvas/KeyboardKeyView.h"
#include "views/canvas/RowsAddButtonView.h"
#include "views/keycap/core/FocusMoves.h"
#include "views/widgets/HoverButtons.h"
#include "views/widgets/FocusReasons.h"
#include "views/widgets/SystemColors.h"

namespace kq {

namespace {

// Paints the ring over the cells and takes no events.
class RingOverlay : public QWidget {
public:
    RingOverlay(KeyboardFocus* focus, QWidget* strip) : QWidget(strip), focus_(focus) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRectF ring = focus_->ringRect();
        if (ring.isEmpty()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintKeyRing(painter, ring);
    }

private:
    KeyboardFocus* focus_;
};

// What one half of a target does, in the editor's words: the key it sends, the layer it
// switches to, or which macro it types.
QString halfText(const std::shared_ptr<OutputAndDisplay>& half, bool isMacro, const std::string& macroId,
                 const MacroCollection* macros) {
    if (isMacro) {
        const auto macro = macros ? macros->macro(macroId) : nullptr;
        return macro ? QStringLiteral("macro %1").arg(QString::fromStdString(macro->name()))
                     : QStringLiteral("a missing macro");
    }
    if (!half) return {};
    if (half->layerKey() != Layer::layer0) return QString::fromStdString(layerName(half->layerKey()));
    return QString::fromStdString(half->spokenName());
}

// The interface of whatever the keyboard's ring may be on (a key cell, an add strip): focused
// while the ring is on it and the drawn keyboard has the keyboard.
template <class Base>
class RingTargetAccessible : public Base {
public:
    using Base::Base;

    QAccessible::State state() const override {
        QAccessible::State state = Base::state();
        state.focusable = true;
        const KeyboardFocus* focus = KeyboardFocus::serving(this->widget());
        state.focused = focus && focus->hasKeyboardOn(this->widget());
        return state;
    }
};

class KeyCellAccessible : public RingTargetAccessible<QAccessibleWidget> {
public:
    explicit KeyCellAccessible(KeyboardKeyView* cell) : RingTargetAccessible(cell, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        const auto* cell = static_cast<const KeyboardKeyView*>(widget());
        if (t == QAccessible::Name) return keyCellAccessibleName(*cell);
        if (t == QAccessible::Description && cell->keyboardKey() && cell->plan().indicator)
            return cell->recordingHint();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = RingTargetAccessible::state();
        const auto* cell = static_cast<const KeyboardKeyView*>(widget());
        if (!cell->keyboardKey()) return state;
        state.selectable = true;
        state.selected = cell->isSelected();
        // A recording waits for this key.
        state.busy = cell->plan().indicator;
        return state;
    }
    // What Space on the ringed key does: a click on it.
    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
    void doAction(const QString& action) override {
        if (action == QAccessibleActionInterface::pressAction()) static_cast<KeyboardKeyView*>(widget())->tapAction();
    }
};

// An add strip between the keys (deviceEdit): a button the ring reaches.
class AddStripAccessible : public RingTargetAccessible<QAccessibleWidget> {
public:
    explicit AddStripAccessible(QAbstractButton* strip) : RingTargetAccessible(strip, QAccessible::Button) {}

    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
    void doAction(const QString& action) override {
        if (action == QAccessibleActionInterface::pressAction()) static_cast<QAbstractButton*>(widget())->click();
    }
};

// The drawn keyboard's focus stop: a named group of keys whose focused child is the ringed one.
class DrawnKeyboardAccessible : public QAccessibleWidget {
public:
    explicit DrawnKeyboardAccessible(QWidget* area) : QAccessibleWidget(area, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override {
        const KeyboardFocus* focus = KeyboardFocus::of(widget());
        if (t == QAccessible::Description && focus) {
            // While a recording waits for one of the keys, what ends it.
            for (KeyboardKeyView* cell : focus->cells())
                if (cell->plan().indicator) return cell->recordingHint();
        }
        return QAccessibleWidget::text(t);
    }
    QAccessibleInterface* focusChild() const override {
        const KeyboardFocus* focus = KeyboardFocus::of(widget());
        QWidget* target = focus ? focus->focusedTarget() : nullptr;
        if (target && focus->hasKeyboardOn(target)) return QAccessible::queryAccessibleInterface(target);
        return QAccessibleWidget::focusChild();
    }
};

QAccessibleInterface* keyCellAccessibleFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("kq::KeyboardKeyView"))
        return new KeyCellAccessible(static_cast<KeyboardKeyView*>(widget));
    if (className == QLatin1String("kq::HoverSymbolButton") && qobject_cast<RowsAddButtonView*>(widget->parentWidget()))
        return new AddStripAccessible(static_cast<QAbstractButton*>(widget));
    if (className == QLatin1String("kq::AllDeviceView")) return new DrawnKeyboardAccessible(widget);
    return nullptr;
}

} // namespace

QString keyCellAccessibleName(const KeyboardKeyView& cell) {
    const auto& key = cell.keyboardKey();
    if (!key) return {};
    const QString source = key->fromDetail() ? QString::fromStdString(key->fromDetail()->spokenName()) : QString();
    // Only the remap tab's keys send something of their own; the combo and deviceEdit tabs' keys
    // are the keys themselves.
    if (cell.tab() != SelectedTab::remap) return source;
    const auto target = cell.configuration() ? cell.currentToDetail() : nullptr;
    const MacroCollection* macros = cell.configuration() ? cell.configuration()->macroCollection().get() : nullptr;
    QString sends =
        target && target->isCustomized_tap()
            ? halfText(target->outputAndDisplay_tap(), target->isMacro_tap(), target->macro_id_tap(), macros)
            : QString();
    // A key whose tap is not remapped sends itself.
    if (sends.isEmpty()) sends = source;
    QString name = QStringLiteral("%1, sends %2").arg(source, sends);
    if (!target) return name;
    if (target->isTapHoldEnabled() && target->isCustomized_hold()) {
        const QString held =
            halfText(target->outputAndDisplay_hold(), target->isMacro_hold(), target->macro_id_hold(), macros);
        if (!held.isEmpty()) name += QStringLiteral(", held %1").arg(held);
    }
    if (target->isMultiTapHoldEnabled()) name += QStringLiteral(", multi-tap");
    if (target->isUserCustomJSONEnabled()) name += QStringLiteral(", custom JSON");
    return name;
}

void installKeyCellAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(keyCellAccessibleFactory);
        return true;
    }();
    (void)installed;
}

KeyboardFocus::KeyboardFocus(QScrollArea* area, QWidget* strip)
    : QObject(area), area_(area), strip_(strip), overlay_(new RingOverlay(this, strip)),
      announcer_(area, [this] { return accessibleOf(focused_.data()); }) {
    installKeyCellAccessibility();
    area_->setFocusPolicy(Qt::StrongFocus);
    area_->installEventFilter(this);
    strip_->installEventFilter(this);
}

// Whether a key cell, or an add strip's button, of the strip takes the ring.
bool KeyboardFocus::takesRing(const KeyboardKeyView* cell) const {
    return cell->keyboardKey() && !cell->isGap() && cell->isVisibleTo(strip_);
}

bool KeyboardFocus::takesRing(const RowsAddButtonView* adds, std::size_t i) const {
    return adds->isVisibleTo(strip_) && adds->button(i)->isVisibleTo(strip_);
}

std::vector<KeyboardKeyView*> KeyboardFocus::cells() const {
    std::vector<KeyboardKeyView*> cells;
    if (!strip_) return cells;
    for (auto* cell : strip_->findChildren<KeyboardKeyView*>())
        if (takesRing(cell)) cells.push_back(cell);
    return cells;
}

std::vector<QWidget*> KeyboardFocus::targets() const {
    std::vector<QWidget*> targets;
    for (KeyboardKeyView* cell : cells()) targets.push_back(cell);
    if (!strip_) return targets;
    for (auto* adds : strip_->findChildren<RowsAddButtonView*>()) {
        for (std::size_t i = 0; i < adds->strips().size(); ++i)
            if (takesRing(adds, i)) targets.push_back(adds->button(i));
    }
    return targets;
}

bool KeyboardFocus::hasTargets() const {
    if (!strip_) return false;
    const auto anyIn = [this](const QObject* in, const auto& anyInChild) -> bool {
        for (const QObject* child : in->children()) {
            if (!child->isWidgetType()) continue;
            if (const auto* cell = qobject_cast<const KeyboardKeyView*>(child)) {
                if (takesRing(cell)) return true;
            } else if (const auto* adds = qobject_cast<const RowsAddButtonView*>(child)) {
                for (std::size_t i = 0; i < adds->strips().size(); ++i)
                    if (takesRing(adds, i)) return true;
            }
            if (anyInChild(child, anyInChild)) return true;
        }
        return false;
    };
    return anyIn(strip_, anyIn);
}

KeyboardKeyView* KeyboardFocus::focusedCell() const { return qobject_cast<KeyboardKeyView*>(focused_.data()); }

KeyboardFocus* KeyboardFocus::of(const QWidget* area) {
    return area ? area->findChild<KeyboardFocus*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

KeyboardFocus* KeyboardFocus::serving(const QWidget* target) {
    for (const QWidget* up = target ? target->parentWidget() : nullptr; up; up = up->parentWidget())
        if (KeyboardFocus* focus = of(up)) return focus;
    return nullptr;
}

bool KeyboardFocus::hasKeyboardOn(const QWidget* target) const {
    return target && focused_ == target && area_->hasFocus();
}

QRectF KeyboardFocus::rectInStrip(const QWidget* target) const {
    const QPoint at = target->mapTo(strip_, QPoint(0, 0));
    if (auto* cell = qobject_cast<const KeyboardKeyView*>(target)) return cell->keytopRect().translated(at);
    return QRectF(at, target->size());
}

QRectF KeyboardFocus::ringRect() const {
    const KeyboardKeyView* cell = focusedCell();
    if (!strip_ || !cell || !cell->isVisibleTo(strip_)) return {};
    return rectInStrip(cell).adjusted(-2, -2, 2, 2);
}

void KeyboardFocus::setFocusedCell(KeyboardKeyView* cell) { setFocusedTarget(cell); }

void KeyboardFocus::setFocusedTarget(QWidget* target) {
    follow(target);
    if (focused_) reveal(focused_);
    showRing();
}

void KeyboardFocus::follow(QWidget* target) {
    if (focused_) {
        focused_->removeEventFilter(this);
        disconnect(focused_, &QObject::destroyed, this, nullptr);
    }
    const bool moved = focused_ != target;
    focused_ = target;
    if (!focused_) return;
    // Screen readers hear the key the keyboard is on now (not while the focus comes in: they hear
    // of the keyboard first, and the key after it).
    if (moved && !focusComingIn_) announcer_.announce();
    // A target that moves (a new layout, another key size) or hides takes the ring along.
    focused_->installEventFilter(this);
    noteRingPlace();
    // Rows drawn again (a menu's action added or deleted keys) replace the target: the ring goes
    // to what stands in its place.
    connect(focused_, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { ringInPlace(); }); });
}

void KeyboardFocus::noteRingPlace() {
    if (!focused_ || !strip_) return;
    lastPlace_ = rectInStrip(focused_);
    lastOnCell_ = qobject_cast<KeyboardKeyView*>(focused_.data()) != nullptr;
}

void KeyboardFocus::ringInPlace() {
    if (focused_ || !lastPlace_ || !strip_) return;
    ringAddedKey();
    if (focused_) return;
    // The nearest target of the same kind (a key for a key, a strip for a strip), else any.
    QWidget* best = nullptr;
    double bestDistance = 0.0;
    for (int pass = 0; pass < 2 && !best; ++pass) {
        for (QWidget* target : targets()) {
            const bool isCell = qobject_cast<KeyboardKeyView*>(target) != nullptr;
            if (pass == 0 && isCell != lastOnCell_) continue;
            const QPointF d = rectInStrip(target).center() - lastPlace_->center();
            const double distance = d.x() * d.x() + d.y() * d.y();
            if (!best || distance < bestDistance) {
                best = target;
                bestDistance = distance;
            }
        }
    }
    if (!best) return;
    follow(best);
    // Without the focus it waits unseen, and nothing scrolls.
    if (showsRing()) reveal(best);
    showRing();
}

void KeyboardFocus::reveal(const QWidget* target) {
    if (!strip_ || !target || !target->isVisibleTo(strip_)) return;
    // The area scrolls what holds the strip.
    const QRectF ring = rectInStrip(target).adjusted(-2, -2, 2, 2).translated(strip_->pos());
    area_->ensureVisible(qRound(ring.center().x()), qRound(ring.center().y()), qRound(ring.width() / 2) + 4,
                         qRound(ring.height() / 2) + 4);
}

bool KeyboardFocus::showsRing() const {
    return area_->hasFocus() && focused_ && ringWanted_ && strip_ && focused_->isVisibleTo(strip_);
}

void KeyboardFocus::selectionMoved() {
    if (!strip_) return;
    KeyboardKeyView* selected = nullptr;
    for (auto* cell : cells())
        if (cell->isSelectedKey()) selected = cell;
    if (!selected) return;
    // A click selected the key under the pointer: it is in sight, and moving it now would put
    // another key under a double click's second press. (Space on the ring may select the key the
    // pointer happens to rest on.)
    const bool byKey = tappedByKey_ == selected;
    tappedByKey_ = nullptr;
    const bool clicked =
        !byKey && (selected->underMouse() || selected->rect().contains(selected->mapFromGlobal(QCursor::pos())));
    if (clicked) ringWanted_ = false;
    if (focused_ && focused_ != selected) follow(selected);
    if (!clicked) reveal(selected);
    showRing();
}

void KeyboardFocus::showRing() {
    if (!strip_ || !overlay_) return;
    const bool show = showsRing();
    overlay_->setGeometry(strip_->rect());
    overlay_->setVisible(show && focusedCell());
    if (show) overlay_->raise();
    overlay_->update();
    // An add strip marks itself.
    auto* strip = show ? qobject_cast<HoverSymbolButton*>(focused_.data()) : nullptr;
    if (marked_ && marked_ != strip) marked_->setKeyboardMark(false);
    marked_ = strip;
    if (strip) strip->setKeyboardMark(true);
}

void KeyboardFocus::move(int key) {
    const auto targets = this->targets();
    if (targets.empty()) return;
    std::vector<Rect> rects;
    rects.reserve(targets.size());
    std::optional<std::size_t> from;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const QRectF r = rectInStrip(targets[i]);
        rects.push_back(Rect{r.x(), r.y(), r.width(), r.height()});
        if (targets[i] == focused_) from = i;
    }
    std::optional<std::size_t> to;
    if (!from) {
        // The top-left key; an add strip only where there is no key.
        const std::size_t keys = cells().size();
        to = firstKey(std::vector<Rect>(rects.begin(), rects.begin() + std::ptrdiff_t(keys ? keys : rects.size())));
    } else {
        const FocusDirection direction = key == Qt::Key_Left    ? FocusDirection::left
                                         : key == Qt::Key_Right ? FocusDirection::right
                                         : key == Qt::Key_Up    ? FocusDirection::up
                                                                : FocusDirection::down;
        to = nearestKeyInDirection(rects, *from, direction);
    }
    if (to) setFocusedTarget(targets[*to]);
}

void KeyboardFocus::activate() {
    if (KeyboardKeyView* cell = focusedCell()) {
        tappedByKey_ = cell;
        cell->tapAction();
        return;
    }
    auto* button = qobject_cast<HoverSymbolButton*>(focused_.data());
    auto* adds = button ? qobject_cast<RowsAddButtonView*>(button->parentWidget()) : nullptr;
    const auto strip = adds ? adds->stripOf(button) : std::nullopt;
    if (!strip) return;
    const auto rows = adds->rows();
    button->click();
    // The key the strip added stands at the strip's place in its row (the row's last, after an
    // append); once the rows are drawn again the ring goes to it.
    const auto keys = rows->orderedKeys(strip->row);
    if (keys.empty()) return;
    const std::size_t at = strip->kind == AddStrip::Kind::beforeKey
                               ? std::min(std::size_t(std::max(strip->position, 0)), keys.size() - 1)
                               : keys.size() - 1;
    addedKey_ = keys[at]->id();
    QTimer::singleShot(0, this, [this] { ringAddedKey(); });
}

void KeyboardFocus::ringAddedKey() {
    if (!addedKey_) return;
    for (KeyboardKeyView* cell : cells()) {
        if (cell->keyboardKey()->id() == *addedKey_) {
            addedKey_.reset();
            setFocusedTarget(cell);
            return;
        }
    }
}

void KeyboardFocus::openMenu() {
    if (!focused_) return;
    // The same event a right-click on the middle of the keytop (or of the strip) sends.
    const QPoint at = rectInStrip(focused_).translated(-focused_->mapTo(strip_, QPoint(0, 0))).center().toPoint();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, focused_->mapToGlobal(at));
    QApplication::sendEvent(focused_, &event);
}

bool KeyboardFocus::eventFilter(QObject* watched, QEvent* event) {
    if (!strip_ || !overlay_) return false;
    // The type first: a target being destroyed still sends events here, and reading the guarded
    // pointer then would cast a half-destroyed widget to the cell's type.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Hide || type == QEvent::Show) &&
        watched == focused_) {
        noteRingPlace();
        showRing();
        return false;
    }
    if (watched == strip_) {
        if (event->type() == QEvent::Resize) showRing();
        return false;
    }
    if (watched != area_) return false;
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        announcer_.announceSoon();
        const QScopedValueRollback comingIn(focusComingIn_, true);
        // A click gives the focus without a ring; the first arrow key then starts at the key
        // the click selected.
        if (reason == Qt::MouseFocusReason) {
            ringWanted_ = false;
            setFocusedCell(nullptr);
            return false;
        }
        // Given back by a closing menu or popover, or by the window coming back: the ring as
        // it was, and nothing scrolls.
        if (!isKeyboardFocus(reason)) {
            showRing();
            return false;
        }
        ringWanted_ = true;
        const KeyboardKeyView* cell = focusedCell();
        // The selected key as it shows (in the combo tab the keys show the combo instead).
        KeyboardKeyView* selected = nullptr;
        for (auto* each : cells())
            if (each->isSelectedKey() && each->isSelected()) selected = each;
        if (!focused_ || !focused_->isVisibleTo(strip_) || (cell && cell->isGap())) {
            // The selected key first, else the first key.
            if (selected) setFocusedTarget(selected);
            else {
                focused_ = nullptr;
                move(Qt::Key_Right);
            }
        } else if (selected && cell && cell != selected) {
            // Left on another key (in another tab, say): the ring comes back on the selected one.
            setFocusedTarget(selected);
        }
        showRing();
        // Keep the ringed key in sight once the focus change has settled.
        QTimer::singleShot(0, this, [this] {
            if (area_->hasFocus() && focused_) setFocusedTarget(focused_);
        });
        return false;
    }
    case QEvent::FocusOut: showRing(); return false;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        ringAddedKey();
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (!ringWanted_) {
                ringWanted_ = true;
                for (auto* cell : cells())
                    if (cell->isSelectedKey()) setFocusedTarget(cell);
                if (focused_) return true;
            }
            move(key->key());
            return true;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (focused_ && ringWanted_ && !key->isAutoRepeat()) activate();
            return true;
        default: return false;
        }
    }
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        if (menu->reason() != QContextMenuEvent::Keyboard || !focused_) return false;
        openMenu();
        return true;
    }
    default: return false;
    }
}

} // namespace kq
