  // ==== Advertising cleanup ================================================

  function onContentLoaded(callback) {
    document.addEventListener('DOMContentLoaded', function () {
      try { callback(); } catch (_) {}
    }, { once: true });
  }
  function onReadyOrNow(callback) {
    if (document.readyState === 'loading') onContentLoaded(callback);
    else { try { callback(); } catch (_) {} }
  }
  onContentLoaded(releaseUnclaimedPort);

  function hideElement(element) {
    try { element.style.setProperty('display', 'none', 'important'); } catch (_) {}
  }
  function leafText(element) {
    return String(element.textContent || '').trim();
  }
  function hasOwn(object, key) { return Object.prototype.hasOwnProperty.call(object, key); }
  function containsAny(text, fragments) {
    for (var i = 0; i < fragments.length; i++) if (text.indexOf(fragments[i]) !== -1) return true;
    return false;
  }
  function addressOf(input) {
    try {
      if (typeof input === 'string') return input;
      if (input && typeof input.url === 'string') return input.url;
      if (input && typeof input.href === 'string') return input.href;
      return input == null ? '' : String(input);
    } catch (_) {
      return '';
    }
  }
  function parseAddress(address) {
    try { return new NativeURL(address, loc.href); } catch (_) { return null; }
  }
  function jsonResponse(body) {
    return new Response(body, { status: 200, headers: { 'Content-Type': 'application/json' } });
  }

  var APP_STORE_PREFIX = 'apps.apple.com/';

  var OPEN_APP_PHRASES = ['open app', 'open in app', 'use app', 'use the app', 'get app', 'get the app',
    'watch in app', 'open instagram', 'get the instagram app', 'use the instagram app', 'open youtube',
    'open in youtube', 'open telegram', 'open in reddit', 'switch to the app', 'switch to app',
    'continue in app', 'continue on app'];
  var SPONSORED_LABELS = ['sponsored', 'paid partnership', 'suggested for you', 'suggestions for you',
    'suggested posts', 'promoted'];
  var CHECKED = 'data-tirn-chk';
  var LOGIN_FORM = 'input[type="password"], input[name="username"], input[name="email"]';
  var LOGIN_FORM_WIDE = LOGIN_FORM + ', input[autocomplete="username"], input[autocomplete="current-password"]';

  function loginFormPresent(selector) {
    try { return !!document.querySelector(selector); } catch (_) { return false; }
  }
  var NON_TEXT_INPUTS = ['button', 'checkbox', 'radio', 'submit', 'reset', 'file', 'image', 'range', 'color', 'hidden'];
  function editingText() {
    var active = document.activeElement;
    if (!active) return false;
    if (active.localName === 'textarea') return true;
    if (active.localName === 'input') return NON_TEXT_INPUTS.indexOf(String(active.type || 'text').toLowerCase()) === -1;
    return !!active.isContentEditable;
  }

  // ---- Sponsored-post cleaner ---------------------------------------------
  function cleanInstagram() {
    var posts = document.querySelectorAll('article:not([' + CHECKED + '])');
    for (var i = 0; i < posts.length && i < 40; i++) {
      var post = posts[i];
      post.setAttribute(CHECKED, '1');
      if (post.querySelector('a[href*="/ads/about"], [data-ad-preview]')) { hideElement(post); continue; }
      var parts = post.querySelectorAll('span, a, div');
      for (var j = 0; j < parts.length && j < 65; j++) {
        if (parts[j].childElementCount !== 0) continue;
        var text = leafText(parts[j]);
        if (text.length >= 1 && text.length <= 26 && SPONSORED_LABELS.indexOf(text.toLowerCase()) !== -1) {
          hideElement(post);
          break;
        }
      }
    }
    var labels = document.querySelectorAll('a[href*="/ads/about"]:not([' + CHECKED + ']), span:not([' + CHECKED + '])');
    for (var k = 0; k < labels.length && k < 140; k++) {
      var label = labels[k];
      if (label.localName === 'span') {
        if (label.childElementCount !== 0) continue;
        var raw = String(label.textContent || '');
        if (raw.length > 26) continue;
        var lowered = raw.trim().toLowerCase();
        if (lowered !== 'sponsored' && lowered !== 'paid partnership') continue;
      }
      label.setAttribute(CHECKED, '1');
      var box = label.closest('article, [role="presentation"], [data-visualcompletion="ignore-dynamic"]');
      if (box && !box.querySelector('main, nav, input')) hideElement(box);
    }
  }

  function cleanFacebook() {
    var posts = document.querySelectorAll('[data-ad-preview]:not([' + CHECKED + ']), [role="article"]:not([' + CHECKED +
      ']), article:not([' + CHECKED + '])');
    for (var i = 0; i < posts.length && i < 40; i++) {
      var post = posts[i];
      post.setAttribute(CHECKED, '1');
      if (post.hasAttribute('data-ad-preview')) { hideElement(post); continue; }
      var parts = post.querySelectorAll('span, a');
      for (var j = 0; j < parts.length && j < 55; j++) {
        if (parts[j].childElementCount === 0 && leafText(parts[j]).toLowerCase() === 'sponsored') {
          hideElement(post);
          break;
        }
      }
    }
  }

  function cleanX() {
    var tweets = document.querySelectorAll('article[data-testid="tweet"]:not([' + CHECKED + '])');
    for (var i = 0; i < tweets.length && i < 40; i++) {
      tweets[i].setAttribute(CHECKED, '1');
      if (tweets[i].querySelector('[data-testid="placementTracking"]')) hideElement(tweets[i]);
    }
  }

  function cleanSocialSponsoredDom() {
    if (!isSocialSite || isTelegram) return;
    if (loginFormPresent(LOGIN_FORM)) return;
    try {
      if (isInstagram) cleanInstagram();
      else if (isFacebook) cleanFacebook();
      else if (isX) cleanX();
    } catch (_) {}
  }

  // ---- Banner sweep -------------------------------------------------------
  function removeAppBanners() {
    if (isTelegram) return;
    try {
      if (editingText()) return;
      if (isSocialSite && loginFormPresent(LOGIN_FORM_WIDE)) return;
      cleanSocialSponsoredDom();
      Array.prototype.forEach.call(document.querySelectorAll('meta[name="apple-itunes-app"]'), function (meta) {
        meta.remove();
      });
      var selector = 'a[href*="' + APP_STORE_PREFIX + '" i], a[href^="itms-apps" i]';
      if (!isSocialSite) {
        selector += ', ytm-mealbar-promo-renderer a, ytm-mealbar-promo-renderer button' +
          ', ytm-app-banner-renderer a, ytm-app-banner-renderer button';
      }
      var candidates = document.querySelectorAll(selector);
      for (var i = 0; i < candidates.length && i < 60; i++) {
        var candidate = candidates[i];
        if (candidate.closest('form, [role="dialog"], ytm-engagement-panel-section-list-renderer, shreddit-comment-composer')) continue;
        if (!isSocialSite) {
          var raw = String(candidate.textContent || '');
          if (raw.length <= 36 && OPEN_APP_PHRASES.indexOf(raw.trim().toLowerCase()) !== -1) {
            hideElement(candidate);
            var promo = candidate.closest('ytm-mealbar-promo-renderer, ytm-app-banner-renderer');
            if (promo) hideElement(promo);
            continue;
          }
        }
        var address = String(candidate.getAttribute('href') || '').toLowerCase();
        if (address.indexOf(APP_STORE_PREFIX) !== -1 || address.indexOf('itms-apps') === 0) hideElement(candidate);
      }
    } catch (_) {}
  }

  // ---- Social advertising data (Instagram, Facebook, X) -------------------
  var SOCIAL_MARKERS = ['"ad_id"', '"sponsored_data"', '"media_or_ad"', '"is_ad":true'];
  var SOCIAL_BEACON_FRAGMENTS = ['/api/v1/ads/', '/api/v1/attribution/', 'logging_client_events', '/logging/falco'];
  var SOCIAL_FEED_FRAGMENTS = ['/graphql/query', '/api/graphql', '/api/v1/feed/', '/api/v1/clips/'];

  function isObject(value) { return !!value && typeof value === 'object'; }

  function isSponsoredItem(item) {
    if (!isObject(item)) return false;
    if (item.ad_id || item.ad || item.ad_action || item.injected || item.sponsored_data || item.is_ad === true ||
        item.commerciality_status === 'sponsored') return true;
    var mediaOrAd = item.media_or_ad;
    if (isObject(mediaOrAd) && (mediaOrAd.ad_id || mediaOrAd.injected || mediaOrAd.ad || mediaOrAd.sponsored_data)) return true;
    var node = item.node;
    if (isObject(node) && (node.ad_id || node.ad || node.injected || node.sponsored_data || node.is_ad === true)) return true;
    var media = item.media;
    if (isObject(media) && (media.ad_id || media.ad || media.sponsored_data || media.commerciality_status === 'sponsored')) return true;
    return false;
  }

  function stripSocialAdsJson(value, depth) {
    depth = depth || 0;
    if (depth >= 11 || !isObject(value)) return value;
    if (Array.isArray(value)) {
      for (var i = value.length - 1; i >= 0; i--) {
        var item = value[i];
        if (isSponsoredItem(item)) value.splice(i, 1);
        else if (isObject(item)) stripSocialAdsJson(item, depth + 1);
      }
    } else {
      for (var key in value) {
        if (hasOwn(value, key) && isObject(value[key])) stripSocialAdsJson(value[key], depth + 1);
      }
    }
    return value;
  }

  function isSocialBeacon(address) {
    if (containsAny(address, SOCIAL_BEACON_FRAGMENTS)) return true;
    var url = parseAddress(address);
    if (!url) return false;
    var h = url.hostname.toLowerCase();
    if (hostHasIn(h, 'facebook.com') && (url.pathname === '/tr' || url.pathname.indexOf('/tr/') === 0)) return true;
    if (hostHasIn(h, 'connect.facebook.net') && url.pathname.indexOf('/signals') === 0) return true;
    return hostHasIn(h, 'ads-api.x.com') || hostHasIn(h, 'ads-api.twitter.com') ||
      hostHasIn(h, 'analytics.x.com') || hostHasIn(h, 'analytics.twitter.com');
  }
  function isSocialFeed(address) { return containsAny(address, SOCIAL_FEED_FRAGMENTS); }

  function installSocialInterception() {
    interceptPageData({
      isBlocked: isSocialBeacon,
      blockedBody: '{"status":"ok"}',
      markers: SOCIAL_MARKERS,
      strip: function (value) { return stripSocialAdsJson(value, 0); },
      isData: isSocialFeed,
      stripsJsonFrom: function (address) { return !address || isSocialFeed(address); }
    });
  }

  // ---- Video-platform advertising data (YouTube) --------------------------
  var YT_AD_KEYS = ['adPlacements', 'playerAds', 'adSlots', 'adBreakHeartbeatParams', 'adBreakParams',
    'adRequestConfig', 'adClientParams'];
  var YT_MARKERS = ['"adPlacements"', '"playerAds"', '"adSlots"', '"adClientParams"'];
  var YT_XHR_MARKERS = ['adPlacements', 'playerAds', 'adSlots', 'adClientParams'];
  var YT_AD_FRAGMENTS = ['/youtubei/v1/player/ad_break', '/youtubei/v1/log_event', '/get_midroll_info', '/pagead/',
    '/measurement/', '/ptracking', '/api/stats/ads', '/_get_ads'];
  var YT_DATA_FRAGMENTS = ['/youtubei/v1/player', '/youtubei/v1/next', '/youtubei/v1/get_watch', '/youtubei/v1/reel',
    '/resolve_url', '/playlist', 'pbj=1'];

  function stripAdKeys(value, depth) {
    depth = depth || 0;
    if (depth >= 14 || !isObject(value)) return value;
    if (Array.isArray(value)) {
      for (var i = 0; i < value.length; i++) if (isObject(value[i])) stripAdKeys(value[i], depth + 1);
      return value;
    }
    for (var k = 0; k < YT_AD_KEYS.length; k++) {
      if (hasOwn(value, YT_AD_KEYS[k])) delete value[YT_AD_KEYS[k]];
    }
    var auxiliary = value.auxiliaryUi;
    if (isObject(auxiliary) && isObject(auxiliary.messageRenderers)) {
      delete auxiliary.messageRenderers.enforcementMessageViewModel;
    }
    for (var key in value) {
      if (!hasOwn(value, key)) continue;
      var member = value[key];
      if (isObject(member)) {
        stripAdKeys(member, depth + 1);
      } else if (key === 'player_response' && typeof member === 'string' &&
                 (member.indexOf('adPlacements') !== -1 || member.indexOf('adSlots') !== -1)) {
        try {
          value[key] = restrippedText(member, function (parsed) { return stripAdKeys(parsed, depth + 1); });
        } catch (_) {}
      }
    }
    return value;
  }

  function isYouTubeAd(address) {
    if (containsAny(address, YT_AD_FRAGMENTS)) return true;
    var url = parseAddress(address);
    if (!url) return false;
    var h = url.hostname.toLowerCase();
    return hostHasIn(h, 'doubleclick.net') || hostHasIn(h, 'googlesyndication.com') ||
      hostHasIn(h, 'googleadservices.com') || hostHasIn(h, 'adservice.google.');
  }
  function isYouTubeData(address) { return containsAny(address, YT_DATA_FRAGMENTS); }

  function reportAs(request, properties) {
    var names = request.__tirnReported || (request.__tirnReported = []);
    Object.keys(properties).forEach(function (name) {
      var value = properties[name];
      try {
        Object.defineProperty(request, name, { configurable: true, get: function () { return value; } });
        names.push(name);
      } catch (_) {}
    });
  }
  // A request object the page opens again reports its own state again.
  function forgetReported(request) {
    var names = request.__tirnReported;
    if (!names) return;
    request.__tirnReported = null;
    names.forEach(function (name) { try { delete request[name]; } catch (_) {} });
  }

  function installYouTubeInterception() {
    interceptPageData({
      isBlocked: isYouTubeAd,
      blockedBody: '{}',
      markers: YT_MARKERS,
      strip: function (value) { return stripAdKeys(value, 0); },
      isData: isYouTubeData,
      stripsJsonFrom: function () { return true; }
    });

    ['ytInitialPlayerResponse', 'ytInitialData'].forEach(function (name) {
      try {
        var current = window[name];
        if (isObject(current)) stripAdKeys(current, 0);
        Object.defineProperty(window, name, {
          configurable: true,
          enumerable: true,
          get: function () { return current; },
          set: function (value) {
            if (isObject(value)) { try { stripAdKeys(value, 0); } catch (_) {} }
            current = value;
          }
        });
      } catch (_) {}
    });

    var requestPrototype = window.XMLHttpRequest && window.XMLHttpRequest.prototype;
    wrapFunction(requestPrototype, 'open', function (pageOpen) {
      return function (method, address) {
        var request = this;
        try {
          forgetReported(request);
          request.__tirnUrl = String(address);
          // Listening from the open call puts this listener ahead of the
          // handlers most pages set between open and send.
          if (isYouTubeData(request.__tirnUrl) && !request.__tirnStripping) {
            request.__tirnStripping = true;
            request.addEventListener('readystatechange', function () {
              if (request.readyState !== 4 || !isYouTubeData(String(request.__tirnUrl || ''))) return;
              try {
                var type = request.responseType;
                if (type !== '' && type !== 'text') return;
                var text = request.responseText;
                if (typeof text !== 'string' || !containsAny(text, YT_XHR_MARKERS)) return;
                var stripped = restrippedText(text, function (value) { return stripAdKeys(value, 0); });
                reportAs(request, { responseText: stripped, response: stripped });
              } catch (_) {}
            });
          }
        } catch (_) {}
        return pageOpen.apply(this, arguments);
      };
    });
    wrapFunction(requestPrototype, 'send', function (pageSend) {
      return function () {
        var request = this;
        var address = '';
        try { address = String(request.__tirnUrl || ''); } catch (_) {}
        if (isYouTubeAd(address)) {
          reportAs(request, { readyState: 4, status: 200, statusText: 'OK', responseText: '{}', response: '{}' });
          nativeSetTimeout(function () {
            ['readystatechange', 'load', 'loadend'].forEach(function (type) {
              try { request.dispatchEvent(new NativeEvent(type)); } catch (_) {}
            });
          }, 0);
          return;
        }
        return pageSend.apply(this, arguments);
      };
    });
  }

  if (isInstagram || isFacebook || isX) installSocialInterception();
  if (isYouTube) installYouTubeInterception();

  // ---- Minimize gesture and button (YouTube) ------------------------------
  var MINI_BUTTON_ID = '__tirn_mini_btn__';

  function playerContainer() {
    return document.getElementById('player-container-id') || document.getElementById('player');
  }
  function inFullScreen() {
    return !!(document.fullscreenElement || document.webkitFullscreenElement || document.webkitIsFullScreen);
  }

  function installMinimizeGesture(container) {
    if (!container || container.__tirnMinGesture) return;
    container.__tirnMinGesture = true;
    var start = null;
    container.addEventListener('touchstart', function (event) {
      var touches = event.touches;
      start = touches && touches.length === 1 ? { x: touches[0].clientX, y: touches[0].clientY } : null;
    }, { capture: true, passive: true });
    container.addEventListener('touchend', function (event) {
      var from = start;
      start = null;
      if (!from || inFullScreen() || String(loc.pathname || '').indexOf('/shorts') === 0) return;
      var touch = event.changedTouches && event.changedTouches[0];
      if (!touch) return;
      var dy = touch.clientY - from.y;
      var dx = Math.abs(touch.clientX - from.x);
      var scrolled = window.scrollY || window.pageYOffset || 0;
      if (dy > 56 && dy > 1.35 * dx && scrolled <= 8) postToApp('minimize');
    }, { capture: true, passive: true });
  }

  function updateMinimizeButton() {
    var container = playerContainer();
    installMinimizeGesture(container);
    var button = document.getElementById(MINI_BUTTON_ID);
    var root = document.documentElement;
    var wanted = String(loc.pathname || '').indexOf('/watch') === 0 && !!container &&
      !(root && root.classList.contains(PIP_CLASS));
    if (!wanted) {
      if (button) button.remove();
      return;
    }
    if (button) {
      if (button.parentNode !== container) container.appendChild(button);
      return;
    }
    button = document.createElement('button');
    button.type = 'button';
    button.id = MINI_BUTTON_ID;
    button.textContent = '\u2304';
    button.setAttribute('aria-label', 'Minimize player');
    button.style.cssText = 'position:absolute;top:8px;left:10px;z-index:2147483000;width:30px;height:30px;' +
      'border-radius:15px;border:1px solid rgba(255,255,255,0.28);background:rgba(12,8,24,0.68);color:#fff;' +
      'font-size:18px;font-weight:700;line-height:24px;text-align:center;padding:0 0 2px 0;margin:0;' +
      'pointer-events:auto;';
    button.addEventListener('click', function (event) {
      event.preventDefault();
      event.stopPropagation();
      postToApp('minimize');
    }, true);
    container.appendChild(button);
  }

  // ---- Quick bar on short videos (YouTube) --------------------------------
  var SHORTS_BAR_ID = '__tirn_shorts_bar__';

  function shortId() {
    var match = /\/shorts\/([A-Za-z0-9_-]+)/.exec(String(loc.pathname || ''));
    return match ? match[1] : '';
  }
  function mobileSiteAddress(pathAndQuery) {
    return host.indexOf('m.') === 0 ? pathAndQuery : 'https://m.youtube.com' + pathAndQuery;
  }

  function makeShortsBar() {
    var bar = document.createElement('div');
    bar.id = SHORTS_BAR_ID;
    bar.style.cssText = 'position:fixed;top:10px;left:10px;right:10px;z-index:90;display:flex;flex-wrap:wrap;' +
      'justify-content:space-between;align-items:center;gap:6px;pointer-events:none;';
    var groupStyle = 'display:flex;align-items:center;gap:6px;pointer-events:auto;';
    var buttonStyle = 'background:rgba(0,0,0,0.62);color:#fff;font-size:11px;font-weight:600;' +
      'border:1px solid rgba(255,255,255,0.22);border-radius:16px;padding:5px 10px;';
    function group() {
      var element = document.createElement('div');
      element.style.cssText = groupStyle;
      bar.appendChild(element);
      return element;
    }
    function addButton(parent, id, label, action) {
      var button = document.createElement('button');
      button.type = 'button';
      button.id = id;
      button.textContent = label;
      button.style.cssText = buttonStyle;
      button.addEventListener('click', function (event) {
        event.preventDefault();
        event.stopPropagation();
        try { action(button); } catch (_) {}
      });
      parent.appendChild(button);
    }
    var left = group();
    var right = group();
    addButton(left, '__tirn_sh_back__', '\u2190 Back', function () { history.back(); });
    addButton(left, '__tirn_sh_subs__', 'Subs', function () {
      loc.assign(mobileSiteAddress('/feed/subscriptions'));
    });
    addButton(left, '__tirn_sh_save__', '\uD83D\uDD16 Save', function () {
      var save = document.querySelector('button[aria-label*="Save to playlist" i], button[aria-label="Save" i]');
      if (save) save.click(); else loc.assign('/watch?v=' + encodeURIComponent(shortId()));
    });
    addButton(left, '__tirn_sh_remix__', '\uD83C\uDFB5 Remix', function () {
      var source = document.querySelector('a[href*="/source/"]');
      if (source) source.click(); else loc.assign('/source/' + shortId() + '/shorts');
    });
    addButton(right, '__tirn_sh_mute__', '\uD83D\uDD0A', function (button) {
      var video = document.querySelector('video');
      if (!video) return;
      video.muted = !video.muted;
      button.textContent = video.muted ? '\uD83D\uDD07' : '\uD83D\uDD0A';
    });
    addButton(right, '__tirn_sh_search__', '\uD83D\uDD0D', function () { loc.assign('/results?search_query='); });
    return bar;
  }

  function updateShortsBar() {
    var body = document.body;
    if (!body) return;
    var onShort = String(loc.pathname || '').indexOf('/shorts') === 0;
    if (onShort) {
      if (body.getAttribute('data-tavix-shorts') !== '1') body.setAttribute('data-tavix-shorts', '1');
    } else if (body.hasAttribute('data-tavix-shorts')) {
      body.removeAttribute('data-tavix-shorts');
    }
    var bar = document.getElementById(SHORTS_BAR_ID);
    var panelOpen = !!document.querySelector(
      'ytm-engagement-panel-section-list-renderer[visibility="ENGAGEMENT_PANEL_VISIBILITY_EXPANDED"]');
    if (!onShort || panelOpen) {
      if (bar) {
        if (onShort) bar.style.display = 'none'; else bar.remove();
      }
      return;
    }
    if (bar) {
      bar.style.display = 'flex';
      return;
    }
    body.appendChild(makeShortsBar());
  }

  // ---- Skipping video advertisements (YouTube) ----------------------------
  var SKIP_BUTTONS = '.ytp-ad-skip-button, .ytp-skip-ad-button, .ytp-ad-skip-button-modern, button[class*="skip-ad" i]';
  var AD_OVERLAYS = '.ytp-ad-skip-button, .ytp-skip-ad-button, .ytp-ad-skip-button-modern, .ytp-ad-preview-container, ' +
    '.ytp-ad-simple-ad-badge';
  var adEpisode = null;  // { muted } of the video while an advertisement shows

  function advertisementShowing(player) {
    if (player && (player.classList.contains('ad-showing') || player.classList.contains('ad-interrupting'))) return true;
    var overlay = document.querySelector(AD_OVERLAYS);
    return !!overlay && overlay.getAttribute('aria-hidden') !== 'true';
  }

  function checkAdUI() {
    removeAppBanners();
    try { updateShortsBar(); } catch (_) {}
    try { updateMinimizeButton(); } catch (_) {}
    try {
      var skip = document.querySelector(SKIP_BUTTONS);
      if (skip) skip.click();
    } catch (_) {}
    try {
      var player = document.getElementById('movie_player');
      if (player && !player.__tirnClassObs) {
        player.__tirnClassObs = true;
        new MutationObserver(function () { checkAdUI(); }).observe(player, { attributes: true, attributeFilter: ['class'] });
      }
      var showing = advertisementShowing(player);
      var video = document.querySelector('video');
      if (video && !video.__tirnAdWatched) {
        video.__tirnAdWatched = true;
        ['loadstart', 'loadedmetadata', 'durationchange', 'playing'].forEach(function (type) {
          video.addEventListener(type, function () { nativeSetTimeout(checkAdUI, 0); });
        });
      }
      if (showing && video) {
        if (!adEpisode) adEpisode = { muted: video.muted };
        video.muted = true;
        try { video.playbackRate = 16; } catch (_) {}
        var duration = video.duration;
        var key = String(video.currentSrc || '') + '|' + Math.round(duration);
        if (key !== video.__tirnLastSkippedAd && isFinite(duration) && duration > 0.5 && duration < 240) {
          video.__tirnLastSkippedAd = key;
          var target = duration - 0.1;
          try {
            var seekable = video.seekable;
            if (seekable && seekable.length) {
              var end = seekable.end(seekable.length - 1);
              if (isFinite(end) && end > 0.4) target = Math.min(target, end - 0.05);
            }
          } catch (_) {}
          if (target > video.currentTime + 0.3) video.currentTime = target;
        }
      } else if (!showing && adEpisode) {
        if (video) {
          video.muted = adEpisode.muted;
          if (video.playbackRate > 4) video.playbackRate = 1;
          video.__tirnLastSkippedAd = '';
        }
        adEpisode = null;
      }
    } catch (_) {}
  }

  // ---- Hiding style -------------------------------------------------------
  var STYLE_ID = '__tirn_css__';
  var EVERY_SITE_SELECTORS = ['.adsbygoogle', 'ins.adsbygoogle', '[id^="div-gpt-ad"]', '.sponsored-message',
    '[data-testid="placementTracking"]', '#tads', '#tadsb', '[data-text-ad="1"]'];
  var YOUTUBE_SELECTORS = ['ytm-ad-slot-renderer', 'ytm-promoted-sparkles-web-renderer', 'ytm-promoted-video-renderer',
    'ytm-in-feed-ad-layout-renderer', 'ad-slot-renderer', 'ytm-companion-ad-renderer', '.ytp-ad-module',
    '.ytp-ad-overlay-container', '.ytp-ad-overlay-slot', '#player-ads', '#masthead-ad', 'ytm-app-banner-renderer',
    'ytm-mealbar-promo-renderer', 'ytm-open-app-button-renderer', '.ytm-promo-banner-renderer',
    '.mobile-topbar-header-open-app-button', '[aria-label*="Open App" i]', '[aria-label*="Open in app" i]',
    '[aria-label*="Get the app" i]', 'a[href*="' + APP_STORE_PREFIX + '"]', 'a[href^="itms-apps"]',
    'a[href^="youtube://"]', 'a[href^="vnd.youtube://"]', '[class*="smartbanner" i]', '[id*="smartbanner" i]',
    '[class*="open-app" i]', '[class*="openApp" i]', '[class*="app-upsell" i]', '[data-testid*="open-app" i]',
    '[data-testid*="app-banner" i]'];
  var REDDIT_SELECTORS = ['shreddit-ad-post', 'shreddit-comments-page-ad'];
  var OTHER_SITE_SELECTORS = ['.ad-container', '.ads-banner', '[class*="ad-wrapper"]', '[class*="smartbanner" i]',
    '[id*="smartbanner" i]'];

  var PIP = 'html.' + PIP_CLASS;
  function underPip(selectors) {
    return selectors.map(function (s) { return PIP + ' ' + s; }).join(', ');
  }
  var YOUTUBE_LAYOUT = [
    'ytm-watch #player-container-id, #player-container-id, #player, .player-container, ytm-player' +
      ' { width: 100% !important; max-width: 100vw !important; left: 0 !important; margin-left: 0 !important; }',
    'body:not([data-tavix-shorts="1"]) .html5-video-container' +
      ' { width: 100% !important; left: 0 !important; background: transparent !important; }',
    'body:not([data-tavix-shorts="1"]) video.html5-main-video' +
      ' { width: 100% !important; max-width: 100% !important; height: 100% !important; left: 0 !important;' +
      ' object-fit: contain !important; }',
    PIP + ', ' + PIP + ' body { overflow: hidden !important; background: #000 !important; margin: 0 !important;' +
      ' padding: 0 !important; }',
    underPip(['ytm-mobile-topbar-renderer', 'ytm-pivot-bar-renderer', '#header-bar', '.watch-below-the-player',
      'ytm-watch-metadata', 'ytm-item-section-renderer', '#' + MINI_BUTTON_ID, '#' + SHORTS_BAR_ID,
      '.ytp-cued-thumbnail-overlay', '.ytp-pause-overlay', '.ytp-spinner', '.ytp-chrome-top', '.ytp-chrome-bottom',
      '.player-controls-content']) +
      ' { display: none !important; opacity: 0 !important; visibility: hidden !important; pointer-events: none !important; }',
    underPip(['ytm-watch', '#player-container-id', '#player', '.player-size', '#movie_player', 'ytm-player']) +
      ' { position: fixed !important; top: 0 !important; left: 0 !important; right: 0 !important; bottom: 0 !important;' +
      ' width: 100vw !important; height: 100vh !important; max-width: 100vw !important; margin: 0 !important;' +
      ' background: #000 !important; z-index: 1000 !important; }',
    underPip(['.html5-video-container']) +
      ' { position: fixed !important; top: 0 !important; left: 0 !important; width: 100vw !important;' +
      ' height: 100vh !important; background: transparent !important; z-index: 2147483640 !important; }',
    underPip(['video.html5-main-video']) +
      ' { position: fixed !important; top: 0 !important; left: 0 !important; width: 100vw !important;' +
      ' height: 100vh !important; object-fit: contain !important; visibility: visible !important;' +
      ' opacity: 1 !important; background: transparent !important; z-index: 2147483647 !important; }'
  ].join('\n');

  function hidingStyleText() {
    var selectors = EVERY_SITE_SELECTORS.slice();
    if (isYouTube) selectors = selectors.concat(YOUTUBE_SELECTORS);
    else if (isReddit) selectors = selectors.concat(REDDIT_SELECTORS);
    else if (!isSocialSite) selectors = selectors.concat(OTHER_SITE_SELECTORS);
    var text = selectors.join(', ') + ' { display: none !important; visibility: hidden !important; }';
    if (isYouTube) text += '\n' + YOUTUBE_LAYOUT;
    return text;
  }

  function installHidingStyle() {
    try {
      if (document.getElementById(STYLE_ID)) return;
      var parent = document.head || document.documentElement;
      if (!parent) return;
      var style = document.createElement('style');
      style.id = STYLE_ID;
      style.textContent = hidingStyleText();
      parent.appendChild(style);
    } catch (_) {}
  }
  installHidingStyle();
  onContentLoaded(installHidingStyle);

  // ---- Scheduling ---------------------------------------------------------
  if (isYouTube) {
    var checkPending = false;
    var scheduleCheck = function () {
      if (checkPending) return;
      checkPending = true;
      nativeSetTimeout(function () { checkPending = false; checkAdUI(); }, 140);
    };
    onContentLoaded(function () {
      try { window.__tirnResumeIfPlaying(); } catch (_) {}
      removeAppBanners();
      try { updateShortsBar(); } catch (_) {}
      try { updateMinimizeButton(); } catch (_) {}
      if (document.body) new MutationObserver(scheduleCheck).observe(document.body, { childList: true, subtree: true });
    });
    window.addEventListener('popstate', scheduleCheck);
    window.addEventListener('yt-navigate-finish', function () { checkAdUI(); }, true);
  } else if (!isTelegram) {
    onReadyOrNow(removeAppBanners);
    nativeSetTimeout(removeAppBanners, 900);
    nativeSetTimeout(removeAppBanners, 2400);
    window.addEventListener('popstate', removeAppBanners);
    window.addEventListener('hashchange', removeAppBanners);
    if (isInstagram) {
      var cleanPending = false;
      var scheduleClean = function () {
        if (cleanPending) return;
        cleanPending = true;
        nativeSetTimeout(function () { cleanPending = false; cleanSocialSponsoredDom(); }, 320);
      };
      onContentLoaded(function () {
        if (document.body) new MutationObserver(scheduleClean).observe(document.body, { childList: true, subtree: true });
      });
      window.addEventListener('scroll', scheduleClean, { passive: true });
    }
  }
