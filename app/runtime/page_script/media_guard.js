  // ---- Media session ------------------------------------------------------
  try {
    var session = navigator.mediaSession;
    if (session && typeof session.setActionHandler === 'function' && !session.__tirnWrapped) {
      var pageSetActionHandler = session.setActionHandler;
      session.setActionHandler = function (action, handler) {
        var wrapped = handler;
        if (typeof handler === 'function') {
          if (action === 'pause' || action === 'stop') {
            wrapped = function () { markUserPause(); return handler.apply(this, arguments); };
          } else if (action === 'play') {
            wrapped = function () { clearPauseMarks(); return handler.apply(this, arguments); };
          }
        }
        return pageSetActionHandler.call(this, action, wrapped);
      };
      session.__tirnWrapped = true;
    }
  } catch (_) {}

  var PIP_CLASS = '__tirn_pip_active__';

  window.__tirnSetPipClass = function (enable) {
    var root = document.documentElement;
    if (!root) return;
    var before = root.classList.contains(PIP_CLASS);
    if (enable) root.classList.add(PIP_CLASS); else root.classList.remove(PIP_CLASS);
    if (before !== root.classList.contains(PIP_CLASS)) {
      try { window.dispatchEvent(new NativeEvent('resize')); } catch (_) {}
    }
  };

  window.__tirnSystemPause = function (byCall) {
    if (byCall) window.__tirnCallPaused = true; else markUserPause();
    window.__tirnAllowBgResumeUntil = 0;
    allMedia().forEach(function (m) {
      m.__tirnSystemPausingNow = true;
      nativeSetTimeout(function () { m.__tirnSystemPausingNow = false; }, 150);
      if (!m.paused) safePause(m);
    });
  };

  window.__tirnUserPlay = function () {
    clearPauseMarks();
    var first = document.querySelector('video,audio');
    if (!first) return;
    first.__tirnShouldPlay = true;
    if (first.paused && !first.ended) safePlay(first);
  };

  // ---- Background visibility (media sites) --------------------------------
  if (isMediaSite) {
    try {
      var visibleGetters = { hidden: false, webkitHidden: false, visibilityState: 'visible', webkitVisibilityState: 'visible' };
      Object.keys(visibleGetters).forEach(function (name) {
        var value = visibleGetters[name];
        try {
          Object.defineProperty(document, name, { configurable: true, get: function () { return value; } });
        } catch (_) {}
      });
      var swallow = function (event) { event.stopImmediatePropagation(); };
      ['visibilitychange', 'webkitvisibilitychange'].forEach(function (type) {
        // The window sees a document event before the document's own capture
        // listeners do, so both hold the event back.
        window.addEventListener(type, swallow, true);
        document.addEventListener(type, swallow, true);
      });
      document.hasFocus = function () { return true; };
    } catch (_) {}
  }

  // ---- Media guard --------------------------------------------------------
  function anotherPlaying(media) {
    return allMedia().some(function (other) {
      return other !== media && !other.paused && !other.ended && other.readyState >= 2;
    });
  }

  function attachMediaGuard(media) {
    if (!isMedia(media) || media.__tirnGuarded) return;
    media.__tirnGuarded = true;
    if (!isSpotify) {
      try { media.disableRemotePlayback = true; } catch (_) {}
    }
    media.__tirnShouldPlay = !media.paused;
    media.__tirnPlayingSeen = !media.paused;
    media.__tirnRetryCount = 0;

    function nowPlaying() {
      media.__tirnPlayingSeen = true;
      media.__tirnShouldPlay = true;
      media.__tirnRetryCount = 0;
      if (!media.__tirnSystemPausingNow && (!window.__tirnBg || tapWithin(3500))) clearPauseMarks();
      if (!media.muted) postToApp({ playing: true, userAction: true });
    }

    // Events the page dispatches itself are not media state; only the
    // engine's own events count.
    media.addEventListener('playing', function (event) {
      // A "playing" queued together with a "play" that was paused again at
      // once (a play during a call pause) arrives with the element paused:
      // nothing plays, so nothing is reported.
      if (!event.isTrusted || media.paused) return;
      nowPlaying();
    }, true);

    // After a play that was paused again at once the engine can leave the
    // element at "current data": the next play runs (its time advances) but
    // "playing" never comes. Time that advances while not paused is playing
    // too, once per play.
    media.addEventListener('timeupdate', function (event) {
      if (!event.isTrusted || media.paused || media.__tirnPlayingSeen) return;
      var time = media.currentTime;
      var last = media.__tirnPlayStartTime;
      media.__tirnPlayStartTime = time;
      if (typeof last === 'number' && time > last && !media.seeking) nowPlaying();
    }, true);

    media.addEventListener('play', function (event) {
      if (!event.isTrusted) return;
      media.__tirnPlayingSeen = false;
      media.__tirnPlayStartTime = media.currentTime;
      var recentTap = !window.__tirnBg && tapWithin(3500);
      if (window.__tirnCallPaused) {
        if (!recentTap) { safePause(media); return; }
        clearPauseMarks();
      } else if (recentTap) {
        window.__tirnManualPaused = false;
      }
      media.__tirnShouldPlay = true;
    }, true);

    media.addEventListener('ended', function (event) {
      if (!event.isTrusted) return;
      var stillWanted = function () { return window.__tirnBg && media.__tirnShouldPlay && !pauseMarked(); };
      if (!stillWanted()) return;
      nativeSetTimeout(function () {
        if (stillWanted() && media.paused && !media.ended) safePlay(media);
      }, 400);
    }, true);

    media.addEventListener('pause', function (event) {
      if (!event.isTrusted || media.ended) return;
      var callPause = !!window.__tirnCallPaused;
      if (media.__tirnSystemPausingNow || pauseMarked()) {
        if (!callPause) media.__tirnShouldPlay = false;
        if (!anotherPlaying(media)) postToApp({ playing: false, userAction: !callPause });
        return;
      }
      if (anotherPlaying(media) || media.muted) {
        media.__tirnShouldPlay = false;
        return;
      }
      if (tapWithin(1200) && !documentReallyHidden()) {
        media.__tirnShouldPlay = false;
        window.__tirnManualPaused = true;
        postToApp({ playing: false, userAction: true });
        return;
      }
      if (window.__tirnBg && now() < (Number(window.__tirnAllowBgResumeUntil) || 0) &&
          media.__tirnShouldPlay && (media.__tirnRetryCount || 0) < 3) {
        media.__tirnRetryCount = (media.__tirnRetryCount || 0) + 1;
        nativeSetTimeout(function () {
          if (window.__tirnBg && !pauseMarked() && media.__tirnShouldPlay && !media.ended && media.paused) safePlay(media);
        }, 40);
        return;
      }
      media.__tirnShouldPlay = false;
      postToApp({ playing: false, userAction: false });
    }, true);
  }

  document.addEventListener('play', function (event) {
    var target = event.target;
    if (!event.isTrusted || !isMedia(target)) return;
    attachMediaGuard(target);
    target.__tirnShouldPlay = true;
  }, true);

  window.__tirnEnterPiP = function () {
    try {
      var videos = Array.prototype.slice.call(document.querySelectorAll('video'));
      var video = null;
      for (var i = 0; i < videos.length; i++) {
        if (videos[i].currentSrc && videos[i].readyState >= 1) { video = videos[i]; break; }
      }
      if (!video) video = videos[0];
      if (!video) return false;
      clearPauseMarks();
      video.__tirnShouldPlay = true;
      if (video.paused && !video.ended) safePlay(video);
      if (typeof video.webkitSupportsPresentationMode === 'function' &&
          video.webkitSupportsPresentationMode('picture-in-picture') &&
          typeof video.webkitSetPresentationMode === 'function') {
        video.webkitSetPresentationMode('picture-in-picture');
        return true;
      }
      if (typeof video.requestPictureInPicture === 'function') {
        var request = video.requestPictureInPicture();
        if (request && typeof request.catch === 'function') request.catch(function () {});
        return true;
      }
      return false;
    } catch (_) {
      return false;
    }
  };

  window.__tirnResumeIfPlaying = function (forceBg) {
    if (pauseMarked()) return;
    allMedia().forEach(function (m) {
      attachMediaGuard(m);
      if (m.__tirnShouldPlay && m.paused && !m.ended) safePlay(m);
    });
  };

