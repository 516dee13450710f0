// A drag of 16 MiB of nested arrays (the largest payload a drop reads) moving over a key cell:
// after the drag's first event has decoded it, each pointer move must cost no more than a
// millisecond. Offscreen; build in release for real numbers.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

#include <memory>

#include "model/document/Configuration.h"
#include "model/document/KeymapTemplates.h"
#include "model/document/Selections.h"
#include "runtime/Animations.h"
#include "platform/DragPayload.h"
#include "platform/FileDialogs.h"
#include "views/canvas/KeyboardKeyView.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewContext.h"
#include "viewstate/ViewModel.h"

using namespace kq;

static void BM_DragMoveOverKeyWith16MiBPayload(benchmark::State& state) {
    ModelWatcher watcher;
    ViewModel viewModel;
    ViewContext context{viewModel, watcher, FileDialogs::system()};
    Animations::Disabled still;
    auto configuration =
        makeTemplateConfiguration(KeyboardProduct::basic, KeycodeRegion::ANSI, KeyboardSize::builtinSize, true);
    configuration->selections()->setTab(SelectedTab::remap);
    viewModel.setConfiguration(configuration);
    watcher.flush();
    const auto key = configuration->keymap()->main()->mainRows()->orderedKeys(RowIndex::row2).front();
    {
        KeyboardKeyView cell(context, key);
        cell.show();
        QCoreApplication::processEvents();

        const qsizetype depth = 8 * 1024 * 1024;
        QMimeData data;
        data.setData(QString::fromLatin1(mime::kDragClass), QByteArray(depth, '[') + QByteArray(depth, ']'));
        const QPoint at = cell.keytopRect().center().toPoint();
        const std::size_t decodesBefore = dragDecodeCount();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&cell, &enter); // the one decode, not measured

        int step = 0;
        for (auto _ : state) {
            QDragMoveEvent move(at + QPoint(++step % 3, 0), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&cell, &move);
            benchmark::DoNotOptimize(move.isAccepted());
        }
        state.counters["decodes"] = double(dragDecodeCount() - decodesBefore);
        QDragLeaveEvent leave;
        QApplication::sendEvent(&cell, &leave);
    }
    viewModel.setConfiguration(nullptr);
}
// One run: setting up decodes the payload, which takes seconds.
BENCHMARK(BM_DragMoveOverKeyWith16MiBPayload)->Unit(benchmark::kMicrosecond)->Iterations(2000);
