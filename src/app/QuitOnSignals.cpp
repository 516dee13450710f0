#include "app/QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace kq {

namespace {

constexpr std::array<int, 2> kSignals{SIGTERM, SIGINT};

// The pipe's write end, for the handler; -1 while no object exists.
volatile sig_atomic_t writeEnd = -1;
std::array<struct sigaction, kSignals.size()> previous{};

// Only async-signal-safe work: one write of the signal number.
void onSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (writeEnd >= 0) {
        [[maybe_unused]] const ssize_t ignored = ::write(writeEnd, &number, 1);
    }
    errno = saved;
}

void restoreHandlers() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous[i], nullptr);
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
    if (writeEnd >= 0) throw std::logic_error("signal handlers are installed already");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make the signal pipe");
    readEnd_ = fds[0];
    writeEnd = fds[1];
    notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitOnSignals::readSignal);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &previous[i]);
}

QuitOnSignals::~QuitOnSignals() {
    restoreHandlers();
    const int write = writeEnd;
    writeEnd = -1;
    ::close(write);
    delete notifier_;
    ::close(readEnd_);
}

void QuitOnSignals::readSignal() {
    unsigned char number = 0;
    bool any = false;
    while (::read(readEnd_, &number, 1) == 1) any = true;
    if (!any) return;
    // From here on a signal acts as it would without us, so a hung quit can still be ended.
    restoreHandlers();
    emit stopRequested(number);
    // exit() rather than quit(): it also ends a loop that runs before the main one (the message
    // that the store cannot be opened), where quit() would do nothing.
    QCoreApplication::exit(0);
}

} // namespace kq
