// @ghostery/adblocker: the page query is getCosmeticsFilters for the page's
// host (no DOM-based rules); it has no host-name check of its own, so a
// host is asked as a request for https://HOST/ of type "other" from
// https://tirn.local/, which is how tirn_should_block_dns_domain asks it.
import { FiltersEngine, Request } from '@ghostery/adblocker';
import { run } from './query-runner.mjs';

const STYLE = ' { display: none !important; }';

function selectorsOf(styles) {
  const out = [];
  for (const block of styles.split(STYLE)) {
    for (const s of block.split(',\n')) if (s.trim() !== '') out.push(s.trim());
  }
  return out;
}

function ask(engine, url) {
  const { hostname, domain } = Request.fromRawDetails({ url, type: 'main_frame' });
  return engine.getCosmeticsFilters({
    url, hostname: hostname ?? '', domain: domain ?? '',
    getBaseRules: true, getInjectionRules: true, getExtendedRules: true,
    getRulesFromHostname: true, getRulesFromDOM: false,
  });
}

await run({
  build: (texts) => FiltersEngine.parse(texts.join('\n'), { loadCosmeticFilters: true }),
  dns: (engine, host) =>
    engine.match(Request.fromRawDetails({ url: `https://${host}/`, sourceUrl: 'https://tirn.local/', type: 'other' })).match,
  cosmetic: (engine, url) => ask(engine, url),
  selectors: (answer) => selectorsOf(answer.styles),
});
