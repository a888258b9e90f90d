// Tirn page bridge reporter. Runs at document start in every frame, in an
// isolated script world where the "tavixBridge" message handler is
// registered and which page scripts cannot reach. It meets the frame's page
// bootstrap once, before any page script runs, over a detached element that
// only the two scripts hold, and forwards each message text the bootstrap
// writes there to the application as it is: the application parses and
// checks it. Below the top frame it forwards the report of a refused window
// and nothing else. Nothing else can post: the page's own world has no
// "tavixBridge" handler at all.
//
// Joined at build time from the files listed in reporter.parts.
(function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var bridge = handlers && handlers.tavixBridge;
  var root = document.documentElement;
  if (!bridge || !root) return;

