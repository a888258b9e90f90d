  // ---- Channel to the page bridge reporter (top frame only) ---------------
  var port = null;
  var portClaimed = false;
  try {
    if (window.top === window && document.documentElement) {
      var root0 = document.documentElement;
      for (var child = root0.firstElementChild; child; child = child.nextElementSibling) {
        if (child.localName === PORT_TAG) { port = child; break; }
      }
      if (port) {
        port.remove();
        portClaimed = true;
      } else {
        port = document.createElement(PORT_TAG);
        root0.appendChild(port);
      }
    }
  } catch (_) { port = null; }

  function postToApp(message) {
    if (!port) return;
    try {
      reflectApply(nativeSetAttribute, port, [PORT_ATTRIBUTE, reflectApply(nativeStringify, nativeJSON, [message])]);
      reflectApply(nativeDispatchEvent, port, [new NativeEvent(PORT_EVENT)]);
    } catch (_) {}
  }

  function releaseUnclaimedPort() {
    // The reporter takes the port out of the document when it runs; one still
    // in the document at content load means there is no reporter.
    if (port && !portClaimed && port.parentNode) {
      try { port.remove(); } catch (_) {}
      port = null;
    }
  }

