/*
 * Fades a column in or out while a property on the widget holds the wanted state, which runs ahead
 * of the real visibility during a fade out. A Transition child, found by name, drives an opacity
 * effect; a change in mid fade reuses it and only turns its target round.
 */
#include "views/inspectors/HoldColumnTransition.h"

#include <QGraphicsOpacityEffect>
#include <QVariant>
#include <QWidget>

#include "views/widgets/Animations.h"

namespace kq {

namespace {
constexpr char kShownProperty[] = "kqHoldColumnShown";
constexpr char kTransitionName[] = "kqHoldColumnTransition";
} // namespace

// Before the first change there is no property, so the widget's own hidden flag answers.
bool isHoldColumnShown(const QWidget* column) {
    const QVariant shown = column->property(kShownProperty);
    return shown.isValid() ? shown.toBool() : !column->isHidden();
}

void setHoldColumnShown(QWidget* column, bool shown) {
    if (isHoldColumnShown(column) == shown && column->isHidden() == !shown) return;
    column->setProperty(kShownProperty, shown);
    auto* transition = column->findChild<Transition*>(QString::fromLatin1(kTransitionName));
    // A fade out nobody could see, as under a hidden parent, is skipped; deleting the running
    // transition keeps its finish handler from acting later.
    if (!Animations::enabled() || (!shown && !column->isVisibleTo(column->window()))) {
        delete transition;
        column->setGraphicsEffect(nullptr);
        column->setVisible(shown);
        return;
    }
    if (!transition) {
        transition = new Transition(column->isHidden() ? 0.0 : 1.0, column);
        transition->setObjectName(QString::fromLatin1(kTransitionName));
        auto* effect = new QGraphicsOpacityEffect(column);
        column->setGraphicsEffect(effect);
        QObject::connect(transition, &Transition::valueChanged, effect, [effect](qreal value) { effect->setOpacity(value); });
        QObject::connect(transition, &Transition::finished, column, [column, transition] {
            // Read at the end, not captured at the start, since the direction may have changed
            // meanwhile.
            const bool keep = column->property(kShownProperty).toBool();
            column->setVisible(keep);
            // Without the effect once settled: it would blur text and slow painting.
            column->setGraphicsEffect(nullptr);
            transition->setObjectName(QString()); // no longer found by a later change
            transition->deleteLater();
        });
        effect->setOpacity(transition->value());
    }
    // Shown before the fade starts; a hidden column's effect is already at opacity 0, so it
    // doesn't flash.
    if (shown) column->setVisible(true);
    transition->setTarget(shown ? 1.0 : 0.0);
}

} // namespace kq
