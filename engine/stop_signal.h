// SIGINT and SIGTERM while the engine loop runs (they close the game the way closing its window does), and the stop request asked for within a frame.
#pragma once

#include <csignal>

namespace engine {

// Catches SIGINT and SIGTERM for its lifetime (the loop of System_Start)
// and puts the earlier handlers back afterwards. A caught signal stays
// pending until the loop takes it at the start of the next frame. A second
// signal that arrives before that (a frame that never ends) gets the
// default action, so the process can still be stopped.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  struct sigaction previous_[2];
};

// True while a caught signal waits for the loop.
bool stopSignalPending();
// The same, and forgets it.
bool takeStopSignal();

// Whether the game has been asked to stop while a frame is still running: a
// caught signal, or a close of the window waiting among its events (the
// window's events are pumped here, at most every few milliseconds). Work
// that can run long within one frame (the script interpreter) asks now and
// then and ends on true; the loop takes the request at the next frame.
bool stopRequested();
// Installed by the window device while its window is open: pumps the
// window's events and says whether a close waits among them, leaving it
// there for the next frame's poll. nullptr removes it.
using CloseProbe = bool (*)();
void setCloseProbe(CloseProbe probe);

}  // namespace engine
