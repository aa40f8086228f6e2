// The temporary file that the C program is written to must not outlive a
// run that a signal ends. While one exists, SIGINT, SIGTERM, SIGHUP and
// SIGPIPE remove it, and the process then dies of the signal as it would
// have without the handler, so its parent sees the same status. A signal
// the process was started with ignored stays ignored. SIGKILL and SIGSTOP
// cannot be caught: after SIGKILL the temporary file stays.
#pragma once

#include <signal.h>

namespace vostrel {
class RunControl;
}

// The four signals held back while the temporary file comes into being or
// goes away, so a handler never sees a file that is only half registered.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

// From now on, one of the four signals removes `name` in `directory` (an
// open directory descriptor) before the process dies. Call it, and create
// the file, while the signals are held. `name` is a file name without a
// slash, of at most kMaxRemovedName bytes.
inline constexpr unsigned kMaxRemovedName = 255;
void remove_on_signal(int directory, const char* name);

// The file is gone or has become the output: a signal removes nothing.
void keep_on_signal();

// During --run, SIGINT and SIGTERM interrupt the program through `control`
// (its run then reports where it was, and vostrel exits with 128 + the
// signal's number) instead of ending vostrel at once; a second one ends it.
// While a temporary file is registered they remove it and end the process,
// as above, and so they do before the translation holds a run.
void interrupt_run_on_signal(vostrel::RunControl* control);
