// Tirn page bootstrap. Added at document start to every frame of every
// platform view, in the page's own script world. It keeps media playing in
// the background while honouring real pauses, reports media state and the
// minimize gesture to the application, and cleans advertising and
// open-the-app prompts out of the pages.
//
// Reports never go through a handler that page scripts can reach: in each
// frame this script and the page bridge reporter (reporter.parts, which runs
// in an isolated script world) meet once, before any page script runs, over
// a detached element that only the two of them hold. Frames below the top
// report only a window.open that got no window (their reporter passes on
// nothing else), so media state comes from the top frame alone.
//
// Joined at build time from the files listed in bootstrap.parts, in order,
// into one function body: the parts share its scope.
(function () {
  'use strict';

  // ---- Frame guard --------------------------------------------------------
  if (window.__tirnBootstrapped) return;
  window.__tirnBootstrapped = true;

  // Natives taken before any page script can replace them.
  var reflectApply = Reflect.apply;
  var nativeParse = JSON.parse;
  var nativeStringify = JSON.stringify;
  var nativeJSON = JSON;
  var NativeEvent = window.Event;
  var NativeURL = window.URL;
  var nativeSetAttribute = Element.prototype.setAttribute;
  var nativeDispatchEvent = EventTarget.prototype.dispatchEvent;
  var nativeSetTimeout = window.setTimeout.bind(window);
  var nativeSlice = Array.prototype.slice;
  var nativeString = String;
  var baseURIGetter = null;
  try {
    var baseDescriptor = Object.getOwnPropertyDescriptor(Node.prototype, 'baseURI');
    baseURIGetter = baseDescriptor && baseDescriptor.get;
  } catch (_) {}
  var realHiddenGetter = null;
  try {
    var hiddenDescriptor = Object.getOwnPropertyDescriptor(Document.prototype, 'hidden');
    realHiddenGetter = hiddenDescriptor && hiddenDescriptor.get;
  } catch (_) {}

