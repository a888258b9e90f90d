  // ---- The port between the bootstrap and the reporter --------------------
  // A detached element of this tag; the bootstrap writes each message as
  // JSON text into the attribute and fires the event at it.
  var PORT_TAG = 'tirn-page-port';
  var PORT_EVENT = 'tirn-page-report';
  var PORT_ATTRIBUTE = 'data-message';

