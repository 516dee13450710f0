#pragma once

// The pane of one group of sample layouts: a region picker and "import" above a list of the
// samples, each shown with its name, its picture for the chosen region and a link to a page
// about the layout. Importing hands the selected sample and region to the presenter.

#include <QFrame>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

#include "app/HostedViews.h"
#include "app/support/Alert.h"
#include "keycodes/KeycodeRegion.h"
#include "store/StoredConfiguration.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace kq {

class SegmentedControl;

// Opens a description link: a valid address goes to `open`. Returns false when the address is
// not valid (reported in the log) or `open` could not open it.
bool openURL(const QString& address, const std::function<bool(const QUrl&)>& open);

// One row: the sample's name, its picture and its link.
class StoredConfigurationView : public QWidget {
    Q_OBJECT
public:
    StoredConfigurationView(StoredConfiguration storedConfig, KeycodeRegion region, QString resourceFolder,
                            QWidget* parent = nullptr);

    StoredConfiguration storedConfig() const { return storedConfig_; }
    KeycodeRegion selectedKeyboardRegion() const { return region_; }
    void setSelectedKeyboardRegion(KeycodeRegion region);
    // The picture is 500 points wide where there is room, narrower in a narrow pane.
    void setPictureWidth(int width);
    QWidget* pictureView() const;

    QLabel* nameLabel() const { return name_; }
    QPushButton* linkButton() const { return link_; }
    // Whether the picture of the current region exists.
    bool hasPicture() const { return !picture_.isNull(); }

signals:
    void linkActivated(const QString& address);

private:
    class Picture;

    StoredConfiguration storedConfig_;
    KeycodeRegion region_;
    QString folder_;
    QPixmap picture_;
    QLabel* name_ = nullptr;
    Picture* pictureView_ = nullptr;
    QPushButton* link_ = nullptr;
};

class StoredConfigurationsListView : public QWidget {
    Q_OBJECT
public:
    StoredConfigurationsListView(SampleGroup group, SampleListHooks hooks, QWidget* parent = nullptr,
                                 QString resourceFolder = {});

    const std::vector<StoredConfiguration>& storedConfigs() const { return group_.samples; }
    std::optional<StoredConfiguration> selectedStoredConfiguration() const;
    KeycodeRegion selectedKeyboardRegion() const { return region_; }

    SegmentedControl* regionPicker() const { return picker_; }
    QPushButton* importButton() const { return import_; }
    // What the header says while no layout is chosen, so the disabled picker and button explain
    // themselves.
    QLabel* chooseHint() const { return hint_; }
    QListWidget* list() const { return list_; }
    StoredConfigurationView* row(int index) const;

    // "import": hands the selected sample and the region to the add action.
    void importSelected();
    // Opens a sample's description link; says so in an alert when it cannot.
    void openLink(const QString& address);
    // The alert while it is shown.
    QMessageBox* alert() const { return alert_.box(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseRegion(int index);
    void selectionChanged();
    // Fits the rows to the list's width.
    void fitRows();

    SampleGroup group_;
    SampleListHooks hooks_;
    KeycodeRegion region_ = KeycodeRegion::ANSI;
    SegmentedControl* picker_ = nullptr;
    QPushButton* import_ = nullptr;
    QLabel* hint_ = nullptr;
    QListWidget* list_ = nullptr;
    std::vector<StoredConfigurationView*> rows_;
    Alert alert_{QStringLiteral("Result"), QStringLiteral("linkAlert")};
};

} // namespace kq
