#pragma once

// The whole rule file of a configuration: a title and, per switched-on condition slot, its combo
// rule and its keymap rule.

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>

#include "model/ChangeHub.h"

namespace kq {

class Configuration;

// "yyyy-MM-dd HH:mm:ss" in the local time zone, without a zone designation.
std::string exportTimestamp(std::chrono::system_clock::time_point time);

// The rule document: slots condition1 … condition9 then condition0, each switched-on slot giving
// its combo rule and then its keymap rule when they exist. The title is the timestamp of `now`,
// "_" and the configuration's name. When targets fail, the whole walk still runs and the first
// failure is thrown carrying all the others (each with its place), after the rules have selected the
// first failing key or combo and marked every failing combo. The marks of earlier exports are taken
// off first. Throws emptyPreset when no rule results.
std::string keymapAndCombo_allApp(Configuration& configuration, std::chrono::system_clock::time_point now);
// The same at the current time.
std::string keymapAndCombo_allApp(Configuration& configuration);

// Takes every export-failure mark off the configuration's key and combo targets and macro steps,
// in every block, slot and layer. Each export starts so: what it marks is what failed in it, and a
// successful one leaves no mark.
void clearExportMarks(Configuration& configuration);
// Whether anything of the configuration is marked.
bool hasExportMarks(const Configuration& configuration);
// Keeps the marks on what still fails, after an edit or an undo may have mended it: with any mark
// on the configuration the export's walk runs again (writing nothing, leaving the selection as it
// is) and marks anew; without one it does nothing.
void refreshExportMarks(Configuration& configuration);

// refreshExportMarks without a walk where nothing is marked: the window runs it after every edit,
// Undo and Redo, and a walk of the largest configuration's targets each time would cost what the
// edit does. It follows the change hub's notices of the marks: an export's walk sets and takes
// them off, and Undo and Redo put back one an edit took off, or bring back (with a deleted key or
// combo) an object that still carries one. A marked object that no walk of the configuration
// reaches (deleted, kept by an undo step) is left out until the next Undo or Redo.
class ExportMarkWatch {
public:
    ExportMarkWatch();
    ExportMarkWatch(const ExportMarkWatch&) = delete;
    ExportMarkWatch& operator=(const ExportMarkWatch&) = delete;

    // Whether a mark may be on `configuration`: refresh() walks it then.
    bool mayHaveMarks(const Configuration& configuration) const;
    // refreshExportMarks when a mark may be on `configuration`; nothing otherwise.
    void refresh(Configuration& configuration);

private:
    struct Marked {
        std::weak_ptr<const ModelObject> object;
        // The configuration the mark was written in; null for none (outside the window).
        const Configuration* configuration = nullptr;
        // Not reached by the last walk of its configuration.
        bool aside = false;
    };
    void noticed(const Notice& notice);
    bool belongs(const Marked& marked, const Configuration& configuration) const;
    // Drops what is gone or no longer marked.
    void prune();

    std::unordered_map<const ModelObject*, Marked> marked_;
    // An undo step was undone or redone since the last refresh: what was set aside may be back.
    bool replayed_ = false;
    ChangeHub::Subscription subscription_;
};

} // namespace kq
