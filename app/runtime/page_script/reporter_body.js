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

  port.addEventListener(PORT_EVENT, function () {
    var text = port.getAttribute(PORT_ATTRIBUTE);
    port.removeAttribute(PORT_ATTRIBUTE);
    if (typeof text !== 'string') return;
    try { bridge.postMessage(text); } catch (_) {}
  });
})();
