#include "app/ContentView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QSplitter>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>
#include <utility>

#include "app/ConfigurationView.h"
#include "app/SidebarColumn.h"
#include "app/exporting/ShareToFile.h"
#include "app/exporting/ExportToKarabiner.h"
#include "app/library/ConfigurationListModel.h"
#include "app/library/ConfigurationListView.h"
#include "app/library/LibraryEditor.h"
#include "app/library/SampleResources.h"
#include "app/support/Alert.h"
#include "app/support/AppResources.h"
#include "app/support/DisplayText.h"
#include "app/support/SheetParts.h"
#include "model/ChangeHub.h"
#include "model/Diagnostics.h"
#include "model/actions/Macro.h"
#include "model/actions/ToDetail_macroCollection.h"
#include "model/actions/Drop.h"
#include "model/document/Configuration.h"
#include "model/document/Selections.h"
#include "platform/DragPayload.h"
#include "platform/FileDialogs.h"
#include "platform/SymbolImage.h"
#include "store/ConfigurationStore.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewModel.h"

namespace kq {
namespace {

constexpr int kColumnMin = 180;
constexpr int kColumnIdeal = 200;
constexpr int kColumnMax = 220;
// How long an import may read before it shows its progress, in milliseconds.
constexpr int kImportProgressDelay = 500;
// The sidebar can be widened by its splitter to read long names whole.
constexpr int kSidebarMax = 420;

// The alert's message for a configuration that could not be loaded: the file (when it
// came from one) and why.
QString failText(const QString& reason, const QString& path = {}) {
    return fileMessage(QStringLiteral("Failed to Load Configuration."), path, reason);
}

} // namespace

ContentView::ContentView(Shared shared, HostedViews views, QWidget* parent)
    : QWidget(parent), viewModel_(shared.viewModel), model_(shared.model), library_(shared.library),
      views_(std::move(views)), fileDialogs_(shared.fileDialogs),
      desktop_(shared.desktop), context_{shared.viewModel, shared.watcher, shared.fileDialogs} {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(1);
    layout->addWidget(splitter_);

    // Sidebar column.
    sidebar_ = new QWidget(splitter_);
    sidebar_->setObjectName(QStringLiteral("sidebar"));
    sidebar_->setMinimumWidth(kColumnMin);
    sidebar_->setMaximumWidth(kSidebarMax);
    auto* sidebarLayout = new QVBoxLayout(sidebar_);
    sidebarLayout->setContentsMargins(0, 8, 0, 8);
    list_ = new ConfigurationListView(model_, sidebar_);
    sidebarLayout->addWidget(list_);
    sidebar_->setAutoFillBackground(true);
    QPalette sidebarPalette = sidebar_->palette();
    sidebarPalette.setColor(QPalette::Window, sidebarPalette.color(QPalette::Window).darker(103));
    sidebar_->setPalette(sidebarPalette);

    // Detail column.
    detail_ = new QStackedWidget(splitter_);
    detail_->setObjectName(QStringLiteral("detail"));
    detail_->setAutoFillBackground(true);
    QPalette detailPalette = detail_->palette();
    detailPalette.setColor(QPalette::Window, detailPalette.color(QPalette::Base));
    detail_->setPalette(detailPalette);
    editor_ = new ConfigurationView(context_, views_, detail_);
    detail_->addWidget(editor_);

    // Inspector column, hidden at first.
    inspectorColumn_ = new QWidget(splitter_);
    inspectorColumn_->setObjectName(QStringLiteral("inspectorColumn"));
    inspectorColumn_->setMinimumWidth(kColumnMin);
    inspectorColumn_->setMaximumWidth(kColumnMax);
    auto* inspectorLayout = new QVBoxLayout(inspectorColumn_);
    inspectorLayout->setContentsMargins(8, 8, 8, 8);
    inspector_ = new SidebarColumn(context_, views_, inspectorColumn_);
    inspectorLayout->addWidget(inspector_);
    inspectorColumn_->setVisible(false);
    // A narrow editor puts its combo list here, above the combo inspector.
    editor_->setComboListAside(inspectorLayout);

    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setStretchFactor(2, 0);
    splitter_->setSizes({kColumnIdeal, 1000, kColumnIdeal});

    // Toolbar items. Their shortcuts belong to the File menu's items, which run the same code.
    addConfigAction_ = new QAction(SymbolImage::icon(QStringLiteral("plus")), tr("add Config"), this);
    addConfigAction_->setObjectName(QStringLiteral("addConfig"));
    addConfigAction_->setEnabled(static_cast<bool>(views_.addConfigSheet));
    connect(addConfigAction_, &QAction::triggered, this, &ContentView::presentAddConfigSheet);

    toggleInspectorAction_ =
        new QAction(SymbolImage::icon(QStringLiteral("sidebar.right")), tr("toggle inspector"), this);
    toggleInspectorAction_->setObjectName(QStringLiteral("toggleInspector"));
    toggleInspectorAction_->setCheckable(true);
    connect(toggleInspectorAction_, &QAction::toggled, inspectorColumn_, &QWidget::setVisible);

    // File menu items.
    newConfigurationAction_ = new QAction(tr("New Configuration\u2026"), this);
    newConfigurationAction_->setObjectName(QStringLiteral("newConfiguration"));
    newConfigurationAction_->setShortcut(QKeySequence::New);
    // Held, a command that makes or opens something acts once (KeyRepeats.h).
    newConfigurationAction_->setAutoRepeat(false);
    newConfigurationAction_->setEnabled(addConfigAction_->isEnabled());
    connect(newConfigurationAction_, &QAction::triggered, this, &ContentView::presentAddConfigSheet);

    importAction_ = new QAction(tr("Import\u2026"), this);
    importAction_->setObjectName(QStringLiteral("import"));
    importAction_->setShortcut(QKeySequence::Open);
    importAction_->setAutoRepeat(false);
    connect(importAction_, &QAction::triggered, this, &ContentView::importConfiguration);

    exportMenuAction_ = new QAction(tr("Export\u2026"), this);
    exportMenuAction_->setObjectName(QStringLiteral("export"));
    exportMenuAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    exportMenuAction_->setAutoRepeat(false);
    connect(exportMenuAction_, &QAction::triggered, this, [this] {
        if (exportAction()->isEnabled() && exportAction()->isVisible()) exportAction()->trigger();
    });

    shareAction_ = new QAction(tr("Share\u2026"), this);
    shareAction_->setObjectName(QStringLiteral("share"));
    connect(shareAction_, &QAction::triggered, this, &ContentView::shareConfiguration);

    connect(list_, &ConfigurationListView::configurationChosen, this, &ContentView::chooseConfiguration);
    connect(list_, &ConfigurationListView::sampleGroupChosen, this, &ContentView::chooseSampleGroup);
    connect(list_, &ConfigurationListView::nothingChosen, this, &ContentView::chooseNothing);
    connect(list_, &ConfigurationListView::deleteRequested, this, &ContentView::deleteConfiguration);
    connect(&viewModel_, &ViewModel::configurationChanged, this, &ContentView::configurationChanged);
    connect(editor_, &ConfigurationView::titleChanged, this, &ContentView::titleChanged);
    list_->setDropHandler([this](const QMimeData* data, const Uuid& target) { return dropMacros(data, target); });

    // Views come and go with the configuration and its tab; the Tab order follows them.
    focusOrder_ = new QTimer(this);
    focusOrder_->setSingleShot(true);
    focusOrder_->setInterval(0);
    connect(focusOrder_, &QTimer::timeout, this, &ContentView::orderFocusChain);
    connect(editor_, &ConfigurationView::comboListMoved, focusOrder_, qOverload<>(&QTimer::start));
    connect(&viewModel_, &ViewModel::configurationChanged, focusOrder_, [this] {
        context_.watcher.unwatch(focusOrder_);
        if (const auto& configuration = viewModel_.configuration(); configuration && configuration->selections())
            context_.watcher.watch(focusOrder_, {{configuration->selections().get(), Selections::tabField}},
                                   [this] { focusOrder_->start(); });
        focusOrder_->start();
    });

    configurationChanged();
}

ContentView::~ContentView() {
    // A worker still reading uses the model's shared tables: it finishes before the window (and
    // maybe the process) goes. What it built is dropped.
    for (const QPointer<QThread>& worker : std::as_const(importWorkers_))
        if (worker) worker->wait();
}

void ContentView::orderFocusChain() {
    // Screen order: the editor (tab picker, strip, keyboard, palette tabs, palette), then the
    // inspector column (the combo list where a narrow editor put it, then the inspector).
    std::vector<QWidget*> stops = editor_->focusStops();
    for (QWidget* stop : tabStopsIn(editor_->comboListAside())) stops.push_back(stop);
    for (QWidget* stop : tabStopsIn(inspector_)) stops.push_back(stop);
    for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

bool ContentView::focusNextPrevChild(bool next) {
    // A view of the tab being left hid with the focus in it: the focus stays at the top of the
    // editor, on the tab picker, rather than going on down the chain (to the toolbar, say).
    if (QWidget* focus = QApplication::focusWidget(); focus && !focus->isVisible() && leavesWithTab(focus)) {
        editor_->tabPicker()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    orderFocusChain();
    return QWidget::focusNextPrevChild(next);
}

bool ContentView::leavesWithTab(const QWidget* widget) const {
    const QWidget* inspector = inspector_ ? inspector_->inspector() : nullptr;
    for (const QWidget* up = widget; up && up != this; up = up->parentWidget()) {
        // A part hidden inside a view that stays (the hold column, say) is another matter.
        if (!up->isHidden()) continue;
        if (inspector && up == inspector) return true;
        for (std::size_t i = 0; i < ConfigurationView::slotCount; ++i) {
            const auto slot = static_cast<ConfigurationView::Slot>(i);
            // The palette panel shows in every tab.
            if (slot != ConfigurationView::Slot::palettes && up == editor_->hostedView(slot)) return true;
        }
    }
    return false;
}

QAction* ContentView::exportAction() const { return editor_->exportAction(); }

bool ContentView::isInspectorPresented() const { return toggleInspectorAction_->isChecked(); }

void ContentView::setInspectorPresented(bool presented) { toggleInspectorAction_->setChecked(presented); }

std::optional<QString> ContentView::title() const { return editor_->title(); }

void ContentView::configurationChanged() {
    const bool selected = !viewModel_.isPlaceholder();
    exportMenuAction_->setEnabled(selected && static_cast<bool>(views_.exportSheet));
    shareAction_->setEnabled(selected);
    std::optional<Uuid> id;
    if (!viewModel_.isPlaceholder()) {
        if (const auto row = model_.library().indexOf(viewModel_.configuration().get()))
            id = model_.library().entries()[*row].id;
        closeSamplePane();
    }
    list_->showSelection(id);
}

void ContentView::chooseConfiguration(const Uuid& id) {
    if (!viewModel_.isPlaceholder() && viewModel_.configuration()->id() == id) return;
    const ConfigurationLibrary::LoadResult loaded = model_.load(id);
    if (!loaded.configuration) {
        showAlert(tr("Open Failed"), failText(QString::fromStdString(loaded.error)));
        configurationChanged(); // back to what is selected
        return;
    }
    viewModel_.setConfiguration(loaded.configuration);
    tellShortened(loaded);
}

void ContentView::tellShortened(const ConfigurationLibrary::LoadResult& loaded) {
    if (!loaded.notice.empty()) alert_.showTitled(this, tr("Texts Shortened"), QString::fromStdString(loaded.notice));
}

void ContentView::chooseSampleGroup(int group) {
    if (group < 0 || group >= int(sampleGroups().size())) return;
    closeSamplePane();
    viewModel_.setConfiguration(Configuration::placeholder());
    if (!views_.sampleList) return;
    SampleListHooks hooks;
    hooks.addAction = [this](StoredConfiguration sample, KeycodeRegion region) {
        loadStoredConfiguration(sample, region);
    };
    hooks.openURL = [this](const QUrl& url) { return openLink(url); };
    samplePane_ = views_.sampleList(context_, sampleGroups()[std::size_t(group)], std::move(hooks), detail_);
    if (!samplePane_) return;
    detail_->addWidget(samplePane_);
    detail_->setCurrentWidget(samplePane_);
}

void ContentView::chooseNothing() {
    closeSamplePane();
    viewModel_.setConfiguration(Configuration::placeholder());
}

void ContentView::closeSamplePane() {
    if (!samplePane_) return;
    detail_->setCurrentWidget(editor_);
    delete std::exchange(samplePane_, nullptr);
}

bool ContentView::dropMacros(const QMimeData* data, const Uuid& target) {
    // Only a macro lands on a configuration; any other payload is refused, changing nothing.
    const std::optional<DragClass> drag = decodeDrag(data);
    if (!drag || !drag->macro) return false;
    const ConfigurationLibrary::LoadResult loaded = model_.load(target);
    if (!loaded.configuration) {
        showAlert(tr("Open Failed"), failText(QString::fromStdString(loaded.error)));
        return false;
    }
    tellShortened(loaded);
    MacroCollection& macros = *loaded.configuration->macroCollection();
    if (!loaded.configuration->canAddMacroSteps(drag->macro->toDetailCollection()->_collection().size())) {
        showAlert(tr("Macro Not Added"),
                  QString::fromStdString(countLimitText(maxConfigurationMacroSteps, "macro steps")));
        return false;
    }
    if (loaded.configuration == viewModel_.configuration()) {
        // The configuration being edited: an undoable step, saved with its other edits.
        return dropOnMacroCollection(macros, *drag);
    }
    // Another configuration: the drop is a step of that configuration's own history, and saved
    // at once, so a failure shows here.
    {
        ConfigurationScope scope(loaded.configuration);
        dropOnMacroCollection(macros, *drag);
    }
    try {
        model_.library().save(target);
    } catch (const ConfigurationTooLarge&) {
        // The autosave, which saw the edit, tries again and says why it cannot save.
    } catch (const StoreError& e) {
        alert_.showFailure(this, tr("Save Failed"), tr("The macro could not be saved."), e);
    }
    return true;
}

void ContentView::deleteConfiguration(const Uuid& id) {
    try {
        library_.remove(id);
    } catch (const StoreError& e) {
        alert_.showFailure(this, tr("Delete Failed"), tr("The configuration could not be deleted."), e);
    }
    configurationChanged(); // the list may have moved its selection off the removed row
}

bool ContentView::insertConfiguration(std::shared_ptr<Configuration> configuration, const QString& action) {
    if (!configuration || Configuration::isPlaceholder(configuration.get())) return false;
    try {
        const std::shared_ptr<Configuration> added = configuration;
        library_.add(std::move(configuration), action);
        // Listed, not chosen: the keys go on from its row, which comes into sight.
        list_->showCurrent(added->id());
        return true;
    } catch (const StoreError& e) {
        alert_.showFailure(this, tr("Save Failed"), tr("The configuration could not be stored."), e);
        return false;
    }
}

void ContentView::presentAddConfigSheet() {
    if (!views_.addConfigSheet) return;
    if (addConfigSheet_) {
        addConfigSheet_->raise();
        return;
    }
    AddConfigSheetHooks hooks;
    hooks.onDecision = [this](std::shared_ptr<Configuration> configuration) {
        // Each new one of a product is told apart in the list: "Basic Config 2". It is still being
        // made: no notice, no undo of its own.
        if (configuration) {
            const BuildScope building;
            configuration->setName(model_.library().unusedName(configuration->name()));
        }
        insertConfiguration(std::move(configuration), tr("Add"));
    };
    hooks.importConfiguration = [this] { importConfiguration(); };
    QDialog* sheet = views_.addConfigSheet(context_, std::move(hooks), window());
    if (!sheet) return;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    addConfigSheet_ = sheet;
    sheet->open();
}

void ContentView::importConfiguration() {
    printDiagnostic("Import configuration file");
    QTimer::singleShot(0, this, &ContentView::runImport);
}

void ContentView::runImport() {
    const auto path = fileDialogs_.openFile(window(), tr("Import Configuration"),
                                            {tr("Configuration (*.json *.zip)"), tr("All files (*)")});
    // A cancelled panel is no failure: nothing to report.
    if (!path) return;
    const std::filesystem::path file(QFile::encodeName(*path).toStdString());

    // A big file takes a while to read, unpack and build: all of that runs on a worker, and the
    // window keeps working. The configuration is stored here, on the window's thread, as one step
    // of undo.
    //
    // Hand-over: the worker builds the configuration inside the reader's BuildScope, where writes
    // reach nothing shared, and never touches it again once its function has returned. From the
    // thread's `finished` on, the configuration belongs to the window's thread alone.
    struct Import {
        ConfigurationFileResult result;
        std::string diagnostics; // the reader's lines, printed on the window's thread
    };
    auto import = std::make_shared<Import>();
    QThread* worker = QThread::create([file, import] {
        DiagnosticBatch held;
        import->result = loadConfigurationFile(file);
        import->diagnostics = DiagnosticBatch::takeHeld();
    });
    worker->setObjectName(QStringLiteral("importWorker"));
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    importWorkers_.append(worker);

    // Shown only when the import takes more than half a second.
    QPointer<QProgressDialog> progress = new QProgressDialog(
        tr("Reading \u201C%1\u201D\u2026").arg(QFileInfo(*path).fileName()), tr("Cancel"), 0, 0, window());
    progress->setObjectName(QStringLiteral("importProgress"));
    progress->setWindowTitle(tr("Import"));
    progress->setWindowModality(Qt::NonModal);
    progress->setAutoReset(false);
    progress->setMinimumDuration(std::numeric_limits<int>::max()); // shown by the timer below
    QTimer::singleShot(kImportProgressDelay, progress, [progress] {
        if (progress && !progress->wasCanceled()) progress->show();
    });

    connect(worker, &QThread::finished, this, [this, worker, import, progress, path = *path] {
        importWorkers_.removeAll(worker);
        const bool cancelled = progress && progress->wasCanceled();
        if (progress) progress->deleteLater();
        ConfigurationFileResult result = std::exchange(import->result, {});
        std::string diagnostics = std::exchange(import->diagnostics, {});
        if (!diagnostics.empty()) {
            diagnostics.pop_back(); // each line ends in a line break
            printDiagnostic(diagnostics);
        }
        if (cancelled) {
            printDiagnostic("Import cancelled");
            return;
        }
        if (result) printDiagnostic("Preset loaded: Configuration \"" + result.configuration->name() + "\"");
        else printDiagnostic("Failed to load preset: " + path.toStdString() + ": " + result.error);
        didImportConfiguration(std::move(result), path);
    });
    worker->start();
}

void ContentView::didImportConfiguration(ConfigurationFileResult result, const QString& path) {
    if (!result) {
        printDiagnostic("Fail to load configuration");
        showAlert(tr("Import Failed"), failText(QString::fromStdString(result.error), path));
        return;
    }
    try {
        library_.add(std::move(result.configuration), tr("Import"));
        printDiagnostic("Success loading configuration");
    } catch (const StoreError& e) {
        printDiagnostic("Fail to load configuration");
        // The file was read: what failed is keeping it in the store (a full disk, most often).
        showAlert(tr("Import Failed"), fileMessage(QStringLiteral("Failed to Save the Imported Configuration."), path,
                                                   QString::fromUtf8(e.what())));
    }
}

void ContentView::loadStoredConfiguration(StoredConfiguration sample, KeycodeRegion region) {
    ConfigurationFileResult result = loadSampleConfiguration(sample, region);
    if (!result) {
        printDiagnostic("Failed to load config: " + result.error);
        showAlert(tr("Import Failed"), failText(QString::fromStdString(result.error)));
        return;
    }
    insertConfiguration(std::move(result.configuration), tr("Add Sample"));
}

void ContentView::shareConfiguration() {
    if (viewModel_.isPlaceholder()) return;
    printDiagnostic("share configuration file");
    const SavePresetResult result = savePresetWithPanel(*viewModel_.configuration(), window(), fileDialogs_, desktop_);
    if (result.status == SavePresetResult::Status::failed) showAlert(tr("Share Failed"), result.failureText());
}

bool ContentView::openLink(const QUrl& url) { return desktop_.openUrl(url); }

// Every message of this alert tells of something that failed: the warning icon.
void ContentView::showAlert(const QString& title, const QString& message) { alert_.showFailure(this, title, message); }

} // namespace kq
