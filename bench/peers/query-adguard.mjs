// @adguard/tsurlfilter: the page query is getCosmeticResult for a document
// request of the page with every cosmetic option; the host-name check is
// the package's own DnsEngine over the same lists.
import {
  CosmeticOption, DnsEngine, Engine, Request, RequestType, RuleStorage, StringRuleList,
} from '@adguard/tsurlfilter';
import { run } from './query-runner.mjs';

await run({
  // Only the engine the mode asks: the DnsEngine for host names, the Engine
  // for pages. The DnsEngine gets the lists joined as one: given several
  // lists it answers from the last one alone (with the built-in list,
  // EasyList and EasyPrivacy it missed every EasyList-only host), and its
  // storage cannot read back a list numbered 0.
  build: (texts, mode) => (mode === 'dns'
    ? { dns: new DnsEngine(new RuleStorage([new StringRuleList(1, texts.join('\n'))])) }
    : { engine: Engine.createSync({ filters: texts.map((content, i) => ({ id: i + 1, content })) }) }),
  dns: (e, host) => {
    const result = e.dns.match(host);
    if (result.basicRule) return !result.basicRule.isAllowlist();
    return result.hostRules.length > 0;
  },
  cosmetic: (e, url) =>
    e.engine.getCosmeticResult(new Request(url, null, RequestType.Document), CosmeticOption.CosmeticOptionAll),
  selectors: (answer) =>
    [...answer.elementHiding.generic, ...answer.elementHiding.specific].map((rule) => rule.getContent()),
});
