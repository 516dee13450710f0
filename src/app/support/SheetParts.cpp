#include "app/support/SheetParts.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QToolButton>

#include "app/support/AppResources.h"
#include "platform/SymbolImage.h"

namespace kq {

QToolButton* makeCloseButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("closeSheet"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(QObject::tr("Close"));
    const QColor idle = parent->palette().color(QPalette::WindowText);
    const QString name = QStringLiteral("xmark.circle");
    QIcon icon;
    for (const int size : {20, 40}) {
        icon.addPixmap(SymbolImage::pixmap(name, size, idle), QIcon::Normal);
        // An auto-raised tool button draws its icon in the active mode while hovered.
        icon.addPixmap(SymbolImage::pixmap(name, size, QColor(Qt::red)), QIcon::Active);
    }
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px; }"));
    return button;
}

QFrame* makeSection(QWidget* parent) {
    auto* section = new QFrame(parent);
    section->setObjectName(QStringLiteral("section"));
    section->setAttribute(Qt::WA_StyledBackground);
    const QPalette palette = parent->palette();
    QColor fill = palette.color(QPalette::Base);
    QColor line = palette.color(QPalette::Mid);
    line.setAlphaF(0.5F);
    section->setStyleSheet(QStringLiteral("QFrame#section { background: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(fill.name(QColor::HexArgb), line.name(QColor::HexArgb)));
    return section;
}

QFont largeTitleFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() * 2.0 : 22.0);
    return font;
}

QLabel* makeRowLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QMessageBox* openResultAlert(QWidget* parent, const QString& title, const QString& message) {
    auto* alert = new QMessageBox(parent);
    alert->setWindowTitle(title);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(title);
    alert->setInformativeText(message);
    // The message is shown as it is, whatever it holds.
    if (auto* informative = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    alert->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: bold; }"
                                        "QLabel#qt_msgbox_informativelabel { min-width: 300px; }"));
    alert->setIconPixmap(applicationIcon().pixmap(64, 64));
    alert->setStandardButtons(QMessageBox::Ok);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
    return alert;
}

} // namespace kq
