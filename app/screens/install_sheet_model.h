// The install-to-home sheet's texts for one platform, and the state of its
// profile hand-over: the green "downloading" look is shown only once the
// DNS shield reports that the browser was asked to open the profile, and a
// hand-over that did not start says so and lets the user try again.
#pragma once

#include <string>
#include <string_view>

namespace tirn::screens {

enum class HandOverState {
  kNotStarted,  // the download button was not pressed yet
  kStarting,    // pressed; waiting for the shield's answer
  kStarted,     // the browser was asked to open the profile
  kFailed,      // the hand-over could not start
};

struct InstallSheetTexts {
  std::string headerTitle;     // "Install <name>"
  std::string headerSubtitle;  // "Real <name> Logo • Direct Home Screen Icon"
  std::string steps[3];        // the numbered instructions, verbatim
};

InstallSheetTexts installSheetTexts(std::string_view name);

struct DownloadButtonLook {
  std::string label;
  std::string symbol;
  bool green = false;      // the "downloading" gradient
  bool sensitive = true;
  std::string errorLine;   // "" for none
};

DownloadButtonLook downloadButtonLook(std::string_view name, HandOverState state);

// The state after the shield answered a press. A repeated press after a
// start keeps the started look while its own answer is pending.
class InstallHandOver {
 public:
  HandOverState state() const { return state_; }
  // Returns the number of the attempt, to pass to finished().
  int press() {
    if (state_ != HandOverState::kStarted) state_ = HandOverState::kStarting;
    return ++attempts_;
  }
  // Only the newest attempt's answer counts.
  void finished(int attempt, bool started) {
    if (attempt != attempts_) return;
    if (started) {
      state_ = HandOverState::kStarted;
    } else if (state_ != HandOverState::kStarted) {
      state_ = HandOverState::kFailed;
    }
  }

 private:
  HandOverState state_ = HandOverState::kNotStarted;
  int attempts_ = 0;
};

}  // namespace tirn::screens
