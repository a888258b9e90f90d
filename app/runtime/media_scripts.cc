/*
 * Holds the JavaScript texts that drive a page's media, as constants plus two functions that write
 * a bool into a script. Play, pause and toggle fall back to window flags and the media elements
 * when the page function is absent; the resume calls and the picture-in-picture calls are then
 * skipped. The flags stay in the page between scripts, so one script's effect depends on those run
 * before it.
 */
#include "app/runtime/media_scripts.h"

namespace tirn::runtime::media_scripts {

// The argument tells the page function which pause this is: true here, false for the user's pause.
// The fallback leaves __tirnShouldPlay on the elements as it was, whereas the user's pause clears
// it.
const char kSystemPause[] =
    "if(window.__tirnSystemPause){window.__tirnSystemPause(true);}else{window.__tirnCallPaused=true;"
    "document.querySelectorAll('video,audio').forEach(function(m){try{m.pause();}catch(_){}});}";

// The fallback lifts both pause flags but starts just the first element in document order. The
// catch swallows the rejected promise that play() gives when the engine refuses playback.
const char kUserPlay[] =
    "if(window.__tirnUserPlay){window.__tirnUserPlay();}else{window.__tirnManualPaused=false;"
    "window.__tirnCallPaused=false;var m=document.querySelector('video,audio');if(m){m.__tirnShouldPlay=true;"
    "m.play().catch(function(){});}}";

const char kUserPause[] =
    "if(window.__tirnSystemPause){window.__tirnSystemPause(false);}else{window.__tirnManualPaused=true;"
    "document.querySelectorAll('video,audio').forEach(function(m){try{m.__tirnShouldPlay=false;"
    "if(!m.paused)m.pause();}catch(_){}});}";

// The deadline is set before the call so that the function can already read it. With Date.now() at
// 10,000 it becomes 11,400.
const char kResumeAllowingBackgroundTransition[] =
    "window.__tirnAllowBgResumeUntil = Date.now() + 1400; "
    "window.__tirnResumeIfPlaying && window.__tirnResumeIfPlaying(true);";

const char kResume[] = "window.__tirnResumeIfPlaying && window.__tirnResumeIfPlaying(false);";

// Clicks the first match in document order, whichever selector it fits; the trailing i makes the
// label match ignore case.
const char kNextTrack[] =
    "(function(){var b=document.querySelector('.ytp-next-button, tp-yt-paper-icon-button.next-button, "
    "ytmusic-player-bar .next-button, [aria-label*=\"Next\" i]');if(b)b.click();})();";

const char kPreviousTrack[] =
    "(function(){var b=document.querySelector('.ytp-prev-button, tp-yt-paper-icon-button.previous-button, "
    "ytmusic-player-bar .previous-button, [aria-label*=\"Previous\" i]');if(b)b.click();})();";

const char kSuspend[] =
    "document.querySelectorAll('video,audio').forEach(function(m){try{if(!m.paused)m.pause();}catch(_){}});";

// The function's return value is the script's answer. It names the state asked for: 'playing' is
// returned before the promise of play() settles.
const char kTogglePlayPause[] =
    "(function(){\n"
    "  var m = document.querySelector('video,audio');\n"
    "  if(!m) return 'none';\n"
    "  if(m.paused){\n"
    "    if(window.__tirnUserPlay) window.__tirnUserPlay(); else { window.__tirnManualPaused=false; "
    "m.__tirnShouldPlay=true; m.play().catch(function(){}); }\n"
    "    return 'playing';\n"
    "  } else {\n"
    "    if(window.__tirnSystemPause) window.__tirnSystemPause(false); else { window.__tirnManualPaused=true; "
    "m.__tirnShouldPlay=false; m.pause(); }\n"
    "    return 'paused';\n"
    "  }\n"
    "})();";

const char kClearCallPause[] = "window.__tirnCallPaused = false;";

const char kEnterPictureInPicture[] = "window.__tirnEnterPiP && window.__tirnEnterPiP();";

std::string setBackground(bool background) {
  return std::string("window.__tirnBg = ") + (background ? "true" : "false") + ";";
}

std::string setPictureInPictureAppearance(bool on) {
  return std::string("window.__tirnSetPipClass && window.__tirnSetPipClass(") + (on ? "true" : "false") + ");";
}

}  // namespace tirn::runtime::media_scripts
