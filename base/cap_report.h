// One log line while a collection that refuses new members at its cap stays there.
#pragma once

namespace base {

// The collection asks refuse() on each refusal and logs when it returns true;
// update() at the end of each of its updates re-arms the line once an update
// ends below the cap with nothing refused since the last one, so a collection
// that forks at the cap, dipping under it each frame, logs only once.
class CapReport {
 public:
  // True for the first refusal since the line was last armed.
  bool refuse() {
    const bool first = !reported_;
    reported_ = refusedSinceUpdate_ = true;
    return first;
  }
  void update(bool belowCap) {
    if (belowCap && !refusedSinceUpdate_) reported_ = false;
    refusedSinceUpdate_ = false;
  }
  // The collection was emptied: the next refusal logs anew.
  void reset() { reported_ = refusedSinceUpdate_ = false; }

 private:
  bool reported_ = false;
  bool refusedSinceUpdate_ = false;
};

}  // namespace base
