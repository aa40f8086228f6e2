// A signal handler can reach nothing but what is static, so the one file it
// removes is kept here, in a fixed array, and only async-signal-safe calls
// (unlinkat, sigaction, raise) run inside it. The handler is installed for
// each signal once, the first time a file is registered, with SA_RESETHAND:
// by the time it runs, the signal's action is the default again, and the
// signal raised once more is delivered as the handler returns.
#include "driver/signal_cleanup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vostrel/vostrel.h"

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

volatile sig_atomic_t armed = 0;
int removed_directory = -1;
char removed_name[kMaxRemovedName + 1];
bool installed = false;
vostrel::RunControl* run_control = nullptr;

void remove_and_die(int signal) {
  if (armed) {
    unlinkat(removed_directory, removed_name, 0);
  } else if ((signal == SIGINT || signal == SIGTERM) && run_control != nullptr &&
             run_control->interrupt(signal)) {
    return;
  }
  raise(signal);
}

void install_handlers() {
  for (int signal : kSignals) {
    struct sigaction current;
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = remove_and_die;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int other : kSignals) sigaddset(&action.sa_mask, other);
    sigaction(signal, &action, nullptr);
  }
  installed = true;
}

}  // namespace

HeldSignals::HeldSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : kSignals) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

HeldSignals::~HeldSignals() {
  const int saved = errno;
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
  errno = saved;
}

void remove_on_signal(int directory, const char* name) {
  if (!installed) install_handlers();
  removed_directory = directory;
  std::strncpy(removed_name, name, kMaxRemovedName);
  removed_name[kMaxRemovedName] = '\0';
  armed = 1;
}

void keep_on_signal() {
  armed = 0;
}

void interrupt_run_on_signal(vostrel::RunControl* control) {
  HeldSignals held;
  if (!installed) install_handlers();
  run_control = control;
}
