// A recording fake of the web view pool's media operations: every call, in
// order, as a short text ("setBackgroundMode(true)").
#pragma once

#include <string>
#include <vector>

#include "app/runtime/media_control.h"

namespace tirn::testing {

// Needs no page, web view or bus. Calls have no effect and repeated ones are kept, so a test can
// compare the whole list with the exact sequence it expects.
class RecordingMediaControl final : public runtime::MediaControl {
 public:
  // Grows until the test clears it; clearing between steps limits the next comparison to new
  // calls.
  std::vector<std::string> calls;

  void prewarmProcessIfNeeded() override { calls.push_back("prewarmProcessIfNeeded()"); }
  void userPlayActiveMedia() override { calls.push_back("userPlayActiveMedia()"); }
  void userPauseAllActiveMedia() override { calls.push_back("userPauseAllActiveMedia()"); }
  void togglePlayPauseMedia() override { calls.push_back("togglePlayPauseMedia()"); }
  void seekNextTrack() override { calls.push_back("seekNextTrack()"); }
  void seekPreviousTrack() override { calls.push_back("seekPreviousTrack()"); }
  void pauseForSystemInterruption() override { calls.push_back("pauseForSystemInterruption()"); }
  // The argument is spelled out as a word, so a call with false is recorded as
  // "clearSystemInterruption(false)" and a wrong flag fails the comparison just as a wrong call
  // does.
  void clearSystemInterruption(bool allowResume) override {
    calls.push_back(std::string("clearSystemInterruption(") + (allowResume ? "true" : "false") + ")");
  }
  void setBackgroundMode(bool background) override {
    calls.push_back(std::string("setBackgroundMode(") + (background ? "true" : "false") + ")");
  }
  void resumeBackgroundMediaIfPlaying(bool allowBgTransition) override {
    calls.push_back(std::string("resumeBackgroundMediaIfPlaying(") + (allowBgTransition ? "true" : "false") + ")");
  }
};

}  // namespace tirn::testing
