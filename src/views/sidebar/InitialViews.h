#pragma once

// What the combo and macro inspectors show while nothing of theirs is selected.

#include <QWidget>

namespace kq {

// What the combo inspector shows while no combo is selected.
class InitialComboView : public QWidget {
    Q_OBJECT
public:
    explicit InitialComboView(QWidget* parent = nullptr);
};

// What the macro inspector shows while no macro is selected.
class InitialMacroView : public QWidget {
    Q_OBJECT
public:
    explicit InitialMacroView(QWidget* parent = nullptr);
};

} // namespace kq
