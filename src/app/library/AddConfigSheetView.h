#pragma once

// The new-configuration sheet: a configuration made from a template of a chosen product, region,
// size and function row, or the start of a file import. The sheet builds the configuration but
// does not store it: it hands it to the presenter.
//
//   [x]                 [Import Configuration]
//   Keyboard Product   [Basic               v]
//   Keyboard Region    [ANSI v]
//   Keyboard size      [FullSize|TenkeyLess|Builtin]
//   Include FunctionKey                     (on)
//                           [+ Add Configuration]

#include <QDialog>

#include <vector>

#include "app/HostedViews.h"
#include "keycodes/KeycodeRegion.h"
#include "model/document/KeyboardSize.h"
#include "model/document/KeymapTemplates.h"

class QAbstractButton;
class QComboBox;
class QPushButton;
class QToolButton;

namespace kq {

class SegmentedControl;

// The sheet's starting choices; the main window starts every presentation with these.
struct AddConfigSheetChoices {
    KeyboardProduct product = KeyboardProduct::basic;
    KeycodeRegion region = KeycodeRegion::ANSI;
    KeyboardSize size = KeyboardSize::builtinSize;
    bool includeFunction = true;
};

class AddConfigSheetView : public QDialog {
    Q_OBJECT
public:
    AddConfigSheetView(AddConfigSheetHooks hooks, AddConfigSheetChoices initial = {}, QWidget* parent = nullptr);

    QToolButton* closeButton() const { return close_; }
    QPushButton* importButton() const { return import_; }
    QComboBox* productPicker() const { return product_; }
    QComboBox* regionPicker() const { return region_; }
    SegmentedControl* sizePicker() const { return size_; }
    QAbstractButton* functionSwitch() const { return includeFunction_; }
    QPushButton* addButton() const { return add_; }

    // What is chosen now.
    AddConfigSheetChoices choices() const;

    // "Add Configuration": builds the configuration, hands it over and closes.
    void addConfiguration();
    // "Import Configuration": starts the import and closes.
    void importConfiguration();

    QSize sizeHint() const override { return QDialog::sizeHint().expandedTo(QSize{440, 270}); }

private:
    void productChanged();

    AddConfigSheetHooks hooks_;
    QToolButton* close_ = nullptr;
    QPushButton* import_ = nullptr;
    QComboBox* product_ = nullptr;
    QComboBox* region_ = nullptr;
    SegmentedControl* size_ = nullptr;
    QAbstractButton* includeFunction_ = nullptr;
    QPushButton* add_ = nullptr;
    std::vector<QWidget*> scratchIgnores_; // the choices a scratch keymap does not use, with their labels
};

} // namespace kq
