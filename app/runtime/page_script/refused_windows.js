  // ---- Refused windows ----------------------------------------------------
  // A window.open that gets no window for a web address was refused: by the
  // engine's content blocker, which stops it inside the page and tells the
  // application nothing, or by the application itself. The address goes to
  // the application, which counts the refusal only if its own filter blocks
  // that host. The address is turned into text once, here, and the engine
  // opens that same text, so a page cannot report one address and open
  // another.
  function reportRefusedPopup(text) {
    try {
      var base = baseURIGetter ? reflectApply(baseURIGetter, document, []) : document.baseURI;
      var address = new NativeURL(text, base);
      if (address.protocol === 'http:' || address.protocol === 'https:') postRefusedPopup(address.href);
    } catch (_) {}
  }

  wrapFunction(window, 'open', function (pageOpen) {
    return function open() {
      var args = reflectApply(nativeSlice, arguments, []);
      var url = args[0];
      // A symbol throws in the engine as it would have.
      if (args.length === 0 || url === undefined || typeof url === 'symbol') return reflectApply(pageOpen, this, args);
      var text = nativeString(url);
      args[0] = text;
      var opened = reflectApply(pageOpen, this, args);
      if (opened === null && text !== '') reportRefusedPopup(text);
      return opened;
    };
  });

