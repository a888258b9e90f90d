  var port = null;
  for (var child = root.firstElementChild; child; child = child.nextElementSibling) {
    if (child.localName === PORT_TAG) { port = child; break; }
  }
  var created = !port;
  if (port) {
    port.remove();
  } else {
    port = document.createElement(PORT_TAG);
    root.appendChild(port);
    // A port nobody claimed by content load (the bootstrap stopped early)
    // leaves the document.
    document.addEventListener('DOMContentLoaded', function () {
      if (created && port.parentNode) port.remove();
    }, { once: true });
  }

  // Below the top frame only the report of a refused window passes.
  var isTopFrame = window.top === window;
  function passes(text) {
    if (isTopFrame) return true;
    try {
      var message = JSON.parse(text);
      return !!message && typeof message === 'object' && Object.keys(message).length === 1 &&
        typeof message.refusedPopup === 'string';
    } catch (_) {
      return false;
    }
  }

  port.addEventListener(PORT_EVENT, function () {
    var text = port.getAttribute(PORT_ATTRIBUTE);
    port.removeAttribute(PORT_ATTRIBUTE);
    if (typeof text !== 'string' || !passes(text)) return;
    try { bridge.postMessage(text); } catch (_) {}
  });
})();
