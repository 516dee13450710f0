#pragma once

// Quits the application when the process is asked to stop (SIGTERM, or SIGINT from a terminal),
// the same way as closing its window: the event loop ends and what is unsaved gets saved, instead
// of the process dying with its last edits. The signal handler only writes a byte to a pipe; the
// event loop reads it and ends every running event loop (QCoreApplication::exit). A second signal
// while quitting ends the process at once, as it would have without this.

#include <QObject>

class QSocketNotifier;

namespace kq {

class QuitOnSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; only one object may exist at a time. Throws std::runtime_error when
    // the pipe cannot be made.
    explicit QuitOnSignals(QObject* parent = nullptr);
    // Puts the previous handlers back.
    ~QuitOnSignals() override;

signals:
    // A stop was asked for; QCoreApplication::exit(0) follows.
    void stopRequested(int signal);

private:
    void readSignal();

    int readEnd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace kq
