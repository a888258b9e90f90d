  // ---- Channel to the page bridge reporter ---------------------------------
  // Every frame has a reporter; those below the top pass on refused windows
  // only, and so this frame's bootstrap sends them nothing else.
  var isTopFrame = false;
  try { isTopFrame = window.top === window; } catch (_) {}
  var port = null;
  var portClaimed = false;
  try {
    if (document.documentElement) {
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

  function sendToReporter(message) {
    if (!port) return;
    try {
      reflectApply(nativeSetAttribute, port, [PORT_ATTRIBUTE, reflectApply(nativeStringify, nativeJSON, [message])]);
      reflectApply(nativeDispatchEvent, port, [new NativeEvent(PORT_EVENT)]);
    } catch (_) {}
  }

  // Media state and the minimize gesture: from the top frame alone.
  function postToApp(message) {
    if (isTopFrame) sendToReporter(message);
  }

  // A window.open of this frame that got no window, from any frame.
  function postRefusedPopup(address) {
    sendToReporter({ refusedPopup: address });
  }

  function releaseUnclaimedPort() {
    // The reporter takes the port out of the document when it runs; one still
    // in the document at content load means there is no reporter.
    if (port && !portClaimed && port.parentNode) {
      try { port.remove(); } catch (_) {}
      port = null;
    }
  }

