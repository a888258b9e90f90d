  // ---- Wrapping page functions --------------------------------------------
  // Puts wrap(original) in place of owner[name] when that is a function;
  // a missing owner or function, or a property that refuses the change, is
  // left as it is.
  function wrapFunction(owner, name, wrap) {
    try {
      var original = owner && owner[name];
      if (typeof original === 'function') owner[name] = wrap(original);
    } catch (_) {}
  }

  // `text` as JSON, passed through `strip` and written back as JSON text,
  // with the natives taken at start. Throws when the text is not JSON.
  function restrippedText(text, strip) {
    return reflectApply(nativeStringify, nativeJSON, [strip(reflectApply(nativeParse, nativeJSON, [text]))]);
  }

  // The interception a site's advertising data needs, the same for every
  // site that has one; `rules` says what is whose:
  // - isBlocked(address): a beacon or request answered here and never sent;
  //   a blocked fetch gets a JSON response of `blockedBody`;
  // - markers: texts that show a JSON text holds advertising;
  // - strip(value): removes the advertising from a parsed value in place;
  // - isData(address): responses whose text is stripped;
  // - stripsJsonFrom(address): responses whose parsed JSON is stripped.
  function interceptPageData(rules) {
    wrapFunction(navigator, 'sendBeacon', function (pageBeacon) {
      return function (address) {
        if (rules.isBlocked(addressOf(address))) return true;
        return pageBeacon.apply(navigator, arguments);
      };
    });
    wrapFunction(JSON, 'parse', function () {
      return function (text) {
        var result = nativeParse.apply(nativeJSON, arguments);
        try { if (typeof text === 'string' && containsAny(text, rules.markers)) rules.strip(result); } catch (_) {}
        return result;
      };
    });
    wrapFunction(window, 'fetch', function (pageFetch) {
      return function (input) {
        if (rules.isBlocked(addressOf(input))) return Promise.resolve(jsonResponse(rules.blockedBody));
        return pageFetch.apply(window, arguments);
      };
    });
    var responsePrototype = window.Response && window.Response.prototype;
    function responseAddress(response) {
      try { return String(response.url || ''); } catch (_) { return ''; }
    }
    wrapFunction(responsePrototype, 'json', function (pageJson) {
      return function () {
        var address = responseAddress(this);
        return pageJson.apply(this, arguments).then(function (result) {
          try { if (isObject(result) && rules.stripsJsonFrom(address)) rules.strip(result); } catch (_) {}
          return result;
        });
      };
    });
    wrapFunction(responsePrototype, 'text', function (pageText) {
      return function () {
        var address = responseAddress(this);
        var pending = pageText.apply(this, arguments);
        if (!rules.isData(address)) return pending;
        return pending.then(function (text) {
          if (typeof text !== 'string' || !containsAny(text, rules.markers)) return text;
          try {
            return restrippedText(text, rules.strip);
          } catch (_) {
            return text;
          }
        });
      };
    });
  }

