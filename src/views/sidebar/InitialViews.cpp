/*
 * Both views are a single centred, wrapping headline on a plain widget; they share one helper and
 * differ only in their text.
 */
#include "views/sidebar/InitialViews.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kq {
namespace {

QLabel* initialHeadline(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    // Fading the palette's own text colour, rather than naming a gray, keeps the headline in tune
    // with a light or a dark theme.
    QColor secondary = palette.color(QPalette::WindowText);
    secondary.setAlphaF(0.55F);
    palette.setColor(QPalette::WindowText, secondary);
    label->setPalette(palette);
    return label;
}

void fillInitialView(QWidget* view, const QString& text) {
    // Constructing the layout with the view installs it there, and the view then owns it.
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(initialHeadline(text, view));
}

} // namespace

InitialComboView::InitialComboView(QWidget* parent) : QWidget(parent) {
    fillInitialView(this, tr("Select any Combo or Click Add Button."));
}

InitialMacroView::InitialMacroView(QWidget* parent) : QWidget(parent) {
    fillInitialView(this, tr("Select any Macro or Click Add Button."));
}

} // namespace kq
