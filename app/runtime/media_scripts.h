// The short page scripts through which the web view pool controls media.
// Each calls the bootstrap script's page function (window.__tirn*) when the
// page has it, and otherwise acts on the page's <video> and <audio>
// elements directly. Only the toggle script gives an answer: "none",
// "playing" or "paused".
#pragma once

#include <string>

namespace tirn::runtime::media_scripts {

// Pauses for a call or another application's audio.
extern const char kSystemPause[];
// The user asked to play.
extern const char kUserPlay[];
// The user asked to pause everything.
extern const char kUserPause[];
// Background resume within a 1,400 ms grace window, and without it.
extern const char kResumeAllowingBackgroundTransition[];
extern const char kResume[];
extern const char kNextTrack[];
extern const char kPreviousTrack[];
// Pauses what plays, without touching any flag.
extern const char kSuspend[];
extern const char kTogglePlayPause[];
extern const char kClearCallPause[];
extern const char kEnterPictureInPicture[];

std::string setBackground(bool background);
std::string setPictureInPictureAppearance(bool on);

}  // namespace tirn::runtime::media_scripts
