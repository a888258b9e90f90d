// Tirn page bridge reporter. Runs at document start in the top frame only,
// in an isolated script world where the "tavixBridge" message handler is
// registered and which page scripts cannot reach. It meets the page
// bootstrap once, before any page script runs, over a detached element that
// only the two scripts hold, and forwards the bootstrap's two kinds of
// message to the application. Nothing else can post: the page's own world
// has no "tavixBridge" handler at all.
(function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var bridge = handlers && handlers.tavixBridge;
  var root = document.documentElement;
  if (!bridge || !root) return;

  var PORT_TAG = 'tirn-page-port';
  var PORT_EVENT = 'tirn-page-report';
  var PORT_ATTRIBUTE = 'data-message';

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
    var message;
    try { message = JSON.parse(text); } catch (_) { return; }
    try {
      if (message === 'minimize') {
        bridge.postMessage('minimize');
      } else if (message && typeof message === 'object' && typeof message.playing === 'boolean') {
        bridge.postMessage({ playing: message.playing, userAction: message.userAction === true });
      }
    } catch (_) {}
  });
})();
