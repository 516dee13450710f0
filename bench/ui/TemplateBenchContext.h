#pragma once

// What the UI benchmarks give their views: a context whose file panels never open, and the
// full-size ANSI template loaded into a view model on a chosen tab.

#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"
#include "model/document/Selections.h"
#include "platform/FileDialogs.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

namespace kq::bench {

class NoFileDialogs : public FileDialogs {
public:
    std::optional<QString> openFile(QWidget*, const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<QString> saveFile(QWidget*, const QString&, const QString&, const QStringList&) override {
        return std::nullopt;
    }
};

struct TemplateBenchContext {
    ViewModel viewModel;
    ModelWatcher watcher;
    NoFileDialogs dialogs;
    ViewContext context{viewModel, watcher, dialogs};
    std::shared_ptr<Configuration> configuration =
        makeTemplateConfiguration(KeyboardProduct::basic, KeycodeRegion::ANSI, KeyboardSize::fullSize, true);

    explicit TemplateBenchContext(SelectedTab tab) {
        configuration->selections()->setTab(tab);
        viewModel.setConfiguration(configuration);
    }
    ~TemplateBenchContext() { viewModel.setConfiguration(nullptr); }
};

} // namespace kq::bench
