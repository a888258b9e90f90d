// @adguard/tsurlfilter: one Engine built synchronously, one filter per list
// (the package converts the lists' syntax itself). A request is blocked when
// the basic result is a rule that is not an allowlist rule.
import { Engine, Request, RequestType } from '@adguard/tsurlfilter';
import { run } from './runner.mjs';

const TYPES = {
  main_frame: RequestType.Document,
  sub_frame: RequestType.SubDocument,
  script: RequestType.Script,
  stylesheet: RequestType.Stylesheet,
  image: RequestType.Image,
  font: RequestType.Font,
  xmlhttprequest: RequestType.XmlHttpRequest,
  media: RequestType.Media,
  websocket: RequestType.WebSocket,
  ping: RequestType.Ping,
  object: RequestType.Object,
  csp_report: RequestType.CspReport,
  other: RequestType.Other,
};

await run({
  build: (texts) => Engine.createSync({ filters: texts.map((content, i) => ({ id: i + 1, content })) }),
  decide: (engine, url, frameUrl, cpt) => {
    const rule = engine.matchRequest(new Request(url, frameUrl, TYPES[cpt] ?? RequestType.Other)).getBasicResult();
    return rule !== null && !rule.isAllowlist();
  },
});
