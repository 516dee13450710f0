#pragma once

// The key recorder shared by every view that records keys. Created idle: no event filter is
// installed and no timer runs until a view starts a recording.

#include <QObject>

namespace kq {

class KeyboardMonitor : public QObject {
    Q_OBJECT
public:
    explicit KeyboardMonitor(QObject* parent = nullptr) : QObject(parent) {}

    // Seconds after which a recording ends without a key.
    double timeoutInterval() const { return timeoutInterval_; }
    // Whether a recording is running.
    bool isMonitoring() const { return false; }

private:
    double timeoutInterval_ = 15.0;
};

} // namespace kq
