  // ---- Site tests ---------------------------------------------------------
  var loc = window.location || {};
  var host = '';
  var path = '';
  try { host = String(loc.hostname || '').toLowerCase(); } catch (_) {}
  try { path = String(loc.pathname || ''); } catch (_) {}

  // A fragment matches at a label boundary, so "x.com" is X but not a
  // host that merely ends in those letters ("box.com").
  function hostHasIn(hostName, fragment) {
    return ('.' + hostName).indexOf('.' + fragment) !== -1;
  }
  function hostHas(fragment) { return hostHasIn(host, fragment); }
  function anyHost(fragments) {
    for (var i = 0; i < fragments.length; i++) if (hostHas(fragments[i])) return true;
    return false;
  }

  var isTelegram = hostHas('telegram.org');
  var isSignInHost = anyHost(['accounts.google.', 'myaccount.google.', 'accounts.youtube.', 'appleid.apple.']);
  var isMetaSignInHost = hostHas('accountscenter.meta.');
  var isInstagram = hostHas('instagram.com');
  var isFacebook = hostHas('facebook.com');
  var isX = anyHost(['x.com', 'twitter.com']);
  var isReddit = hostHas('reddit.com');
  var isSocialHost = isMetaSignInHost || isInstagram || isFacebook || isX || isReddit;
  var SIGN_IN_PATHS = ['/accounts', '/login', '/signup', '/emailsignup', '/oauth', '/dialog/oauth', '/challenge',
    '/checkpoint', '/two_factor', '/device-based', '/recover', '/i/flow', '/consent', '/register'];
  var isSignInPath = false;
  for (var sp = 0; sp < SIGN_IN_PATHS.length; sp++) {
    if (path.indexOf(SIGN_IN_PATHS[sp]) !== -1) { isSignInPath = true; break; }
  }

  // ---- Sign-in bail-out ---------------------------------------------------
  if (isSignInHost || isTelegram || isMetaSignInHost || (isSocialHost && isSignInPath)) {
    // Leave no trace: the port goes back out of the document too.
    if (port && !portClaimed) { try { port.remove(); } catch (_) {} }
    return;
  }

  var isYouTube = hostHas('youtube.com');
  var isSpotify = hostHas('spotify.com');
  var isMediaSite = isYouTube || isSpotify ||
    anyHost(['mxplayer.in', 'primevideo.com', 'hotstar.com', 'sonyliv.com', 'zee5.com']);
  var isSocialSite = isTelegram || isInstagram || isFacebook || isX || isReddit;

  // ---- Media source -------------------------------------------------------
  if (isMediaSite) {
    try {
      if (!window.MediaSource && window.ManagedMediaSource) window.MediaSource = window.ManagedMediaSource;
    } catch (_) {}
  }

  // ---- Desktop signals ----------------------------------------------------
  try {
    if (String(navigator.userAgent || '').indexOf('Macintosh') !== -1) {
      Object.defineProperty(navigator, 'platform', { configurable: true, get: function () { return 'MacIntel'; } });
      Object.defineProperty(navigator, 'maxTouchPoints', { configurable: true, get: function () { return 0; } });
    }
  } catch (_) {}

  // ---- Quality reset ------------------------------------------------------
  if (isYouTube) {
    try {
      var storedQuality = window.localStorage.getItem('yt-player-quality');
      if (storedQuality && storedQuality.indexOf('"quality":720,"previousQuality":480') !== -1) {
        window.localStorage.removeItem('yt-player-quality');
      }
    } catch (_) {}
  }

  // ---- Globals and tap tracking -------------------------------------------
  function initGlobal(name, value) {
    if (typeof window[name] === 'undefined') window[name] = value;
  }
  initGlobal('__tirnBg', false);
  initGlobal('__tirnManualPaused', false);
  initGlobal('__tirnCallPaused', false);
  initGlobal('__tirnAllowBgResumeUntil', 0);
  initGlobal('__tirnLastTapAt', 0);
  if (!window.__tirnTapTracked) {
    window.__tirnTapTracked = true;
    ['touchstart', 'mousedown', 'keydown'].forEach(function (type) {
      document.addEventListener(type, function (event) {
        // A tap the page fakes is no user's tap.
        if (event.isTrusted) window.__tirnLastTapAt = Date.now();
      }, { capture: true, passive: true });
    });
  }

  function now() { return Date.now(); }
  function tapWithin(ms) { return now() - (Number(window.__tirnLastTapAt) || 0) < ms; }
  function pauseMarked() { return !!(window.__tirnManualPaused || window.__tirnCallPaused); }
  function allMedia() {
    try { return Array.prototype.slice.call(document.querySelectorAll('video,audio')); } catch (_) { return []; }
  }
  function isMedia(node) {
    return !!node && (node.localName === 'video' || node.localName === 'audio');
  }
  function safePlay(media) {
    try {
      var promise = media.play();
      if (promise && typeof promise.catch === 'function') promise.catch(function () {});
    } catch (_) {}
  }
  function safePause(media) {
    try { media.pause(); } catch (_) {}
  }
  function markUserPause() {
    window.__tirnManualPaused = true;
    allMedia().forEach(function (m) { m.__tirnShouldPlay = false; });
  }
  function clearPauseMarks() {
    window.__tirnManualPaused = false;
    window.__tirnCallPaused = false;
  }
  function documentReallyHidden() {
    try { if (realHiddenGetter) return !!reflectApply(realHiddenGetter, document, []); } catch (_) {}
    return !!document.hidden;
  }

