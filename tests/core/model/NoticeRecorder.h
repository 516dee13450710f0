#pragma once

// Test helpers that watch the change hub: NoticeRecorder keeps every notice sent while it lives,
// StepRecorder installs a step sink and keeps the undo steps handed out.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "model/ChangeHub.h"

namespace kq::test {

class NoticeRecorder {
public:
    NoticeRecorder()
        : subscription_(
              ChangeHub::instance().addListener([this](const Notice& notice) { notices_.push_back(notice); })) {}

    const std::vector<Notice>& notices() const { return notices_; }
    std::size_t count() const { return notices_.size(); }
    void clear() { notices_.clear(); }

    // Field names in notice order.
    std::vector<std::string> fields() const {
        std::vector<std::string> out;
        for (const auto& n : notices_) out.emplace_back(n.field);
        return out;
    }
    // Field names of the notices about one object.
    std::vector<std::string> fieldsOf(const void* object) const {
        std::vector<std::string> out;
        for (const auto& n : notices_)
            if (static_cast<const void*>(n.object) == object) out.emplace_back(n.field);
        return out;
    }
    std::size_t countOf(const void* object) const { return fieldsOf(object).size(); }

private:
    std::vector<Notice> notices_;
    ChangeHub::Subscription subscription_;
};

class StepRecorder {
public:
    StepRecorder()
        : previous_(ChangeHub::instance().setStepSink([this](UndoStep&& step) { steps_.push_back(std::move(step)); })) {
    }
    ~StepRecorder() { ChangeHub::instance().setStepSink(std::move(previous_)); }
    StepRecorder(const StepRecorder&) = delete;
    StepRecorder& operator=(const StepRecorder&) = delete;

    std::vector<UndoStep>& steps() { return steps_; }
    UndoStep& last() { return steps_.back(); }
    std::size_t count() const { return steps_.size(); }
    void clear() { steps_.clear(); }

private:
    std::vector<UndoStep> steps_;
    ChangeHub::StepSink previous_;
};

} // namespace kq::test
