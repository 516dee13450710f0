#pragma once

// What every hosted view is made from: the window's shared state, never globals.
//   viewModel       the configuration being edited (follow ViewModel::configurationChanged)
//   watcher         the model's change notices, once per event-loop turn
//   fileDialogs     the open and save panels (scripted in tests)
//   keyboardMonitor the key recorder shared by every view that records keys
// The context is copied into views freely; what it refers to outlives every view of the window.

#include "platform/FileDialogs.h"
#include "recorder/qt/KeyboardMonitor.h"
#include "viewstate/ModelWatcher.h"
#include "viewstate/ViewModel.h"

namespace kq {

struct ViewContext {
    ViewModel& viewModel;
    ModelWatcher& watcher;
    FileDialogs& fileDialogs;

    // Read on every use: the view model may be handed another recorder.
    KeyboardMonitor& keyboardMonitor() const { return *viewModel.keyboardMonitor(); }
};

} // namespace kq
