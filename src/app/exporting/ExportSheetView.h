#pragma once

// The export sheet: renames the configuration being edited, sets the key-code region of its
// keymap, saves it as a configuration file ("Share") and exports its rule file to
// Karabiner-Elements. It keeps no copy: every action reads the view model's current
// configuration, and the name field and region picker write straight into it.
//
//   [x]                         [Share]
//          ConfigurationName
//   Output Keycode Region  [JIS|ANSI|ISO]
//            [Export to Karabiner-Elements]

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include "app/exporting/ExportToKarabiner.h"
#include "app/support/Alert.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace kq {

class Configuration;
class SegmentedControl;
class ViewModel;

class ExportSheetView : public QDialog {
    Q_OBJECT
public:
    ExportSheetView(const ViewContext& context, ExportServices services, QWidget* parent = nullptr);
    ~ExportSheetView() override;

    QToolButton* closeButton() const { return close_; }
    QPushButton* shareButton() const { return share_; }
    QLineEdit* nameField() const { return name_; }
    SegmentedControl* regionPicker() const { return region_; }
    QPushButton* exportButton() const { return export_; }

    // The alert while it is shown ("Export Failed" with the warning icon when nothing was written,
    // "Export Result" for a file written but not handed over, "Share Failed" for a failed save),
    // and the last message it showed.
    QMessageBox* alert() const { return alert_.box(); }
    bool showingAlert() const { return alert_.box() != nullptr; }
    QString alertMessage() const { return alert_.message(); }

    // The button actions.
    void share();
    void exportConfiguration();

    QSize sizeHint() const override { return QDialog::sizeHint().expandedTo(QSize{420, 240}); }

private:
    void rename(const QString& text);
    void chooseRegion(int index);
    // Watches what the sheet shows of the configuration being edited, and shows it.
    void follow();
    void refresh();
    // The configuration being edited; null while none is selected.
    Configuration* current() const;

    ViewContext context_;
    ExportServices services_;

    QToolButton* close_ = nullptr;
    QPushButton* share_ = nullptr;
    QLineEdit* name_ = nullptr;
    SegmentedControl* region_ = nullptr;
    QPushButton* export_ = nullptr;
    Alert alert_{QStringLiteral("Export Result"), QStringLiteral("exportResultAlert")};
};

} // namespace kq
