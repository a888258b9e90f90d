/* tirn_core: the filter engine, the built-in filter list and the signed
 * configuration check behind seven plain C functions.
 *
 * Conventions for the whole interface:
 *  - Every text passed in or returned is a NUL-terminated byte string that
 *    holds UTF-8. A text argument may be NULL; NULL and text that is not
 *    valid UTF-8 are answered in band as the function's comment says (treated
 *    as absent or as the empty text), never by failing.
 *  - Every returned text (a `char *` result) is newly allocated and belongs to
 *    the caller until it is passed to tirn_string_free. Free nothing else with
 *    it and free such a text with nothing else.
 *  - A NULL text result means the answer would have held a NUL byte and so
 *    cannot be returned as a C string.
 *  - An engine handle comes from tirn_engine_new and stays valid until
 *    tirn_engine_free. It must be used by one thread at a time, the free
 *    included: queries update caches inside the engine. The functions that
 *    take no handle (the conversion and the signature check) may run on any
 *    thread at any time.
 *  - Nothing unwinds into the caller and no error codes are returned: bad
 *    arguments are answered in band, and an internal fault inside the
 *    library (a broken assumption, memory exhausted) ends the process.
 *  - Stale or foreign pointers cannot be recognised: pass only NULL or live
 *    handles and texts of this interface.
 */
#ifndef TIRN_CORE_H
#define TIRN_CORE_H

#include <stdbool.h>

#if defined(TIRN_CORE_BUILDING)
#define TIRN_CORE_EXPORT __attribute__((visibility("default")))
#else
#define TIRN_CORE_EXPORT
#endif

/* C++ callers may rely on it: no function of this interface throws. */
#ifdef __cplusplus
#define TIRN_CORE_NOEXCEPT noexcept
#else
#define TIRN_CORE_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handle to one filter engine. */
typedef struct TirnEngineHandle TirnEngineHandle;

/* Builds an engine from the built-in filter list, plus `extra_rules` as a
 * second list when it is given, valid UTF-8 and not blank. Never NULL. */
TIRN_CORE_EXPORT TirnEngineHandle *tirn_engine_new(const char *extra_rules) TIRN_CORE_NOEXCEPT;

/* Releases an engine; NULL is ignored. */
TIRN_CORE_EXPORT void tirn_engine_free(TirnEngineHandle *engine) TIRN_CORE_NOEXCEPT;

/* The element-hiding answer for the page at `url`, as the compact JSON
 * object {"hide_selectors":[...],"injected_script":"...","generichide":b}
 * with the selectors sorted by their bytes. A NULL engine gives the empty
 * answer; a NULL or non-UTF-8 address counts as the empty text. */
TIRN_CORE_EXPORT char *tirn_cosmetic_resources(TirnEngineHandle *engine, const char *url) TIRN_CORE_NOEXCEPT;

/* Converts a filter list into a JSON array of content-blocking rules. NULL
 * or non-UTF-8 text converts the built-in list instead; a list that cannot
 * be converted gives "[]". Takes no engine. */
TIRN_CORE_EXPORT char *tirn_convert_to_ios_content_blocking(const char *filter_list) TIRN_CORE_NOEXCEPT;

/* True when the engine blocks requests to `host` (white space around it and
 * trailing dots are ignored; a single label is never blocked). False for a
 * NULL engine and a NULL or non-UTF-8 host. */
TIRN_CORE_EXPORT bool tirn_should_block_dns_domain(TirnEngineHandle *engine, const char *host) TIRN_CORE_NOEXCEPT;

/* Checks the Ed25519 signature (base64 `signature`) over the base64
 * `payload` text and answers with one JSON verdict:
 *   {"ok":true,"config":<decoded payload, inserted as it stands>}
 *   {"ok":false,"error":"bad_sig_b64" | "invalid_signature" |
 *                       "bad_payload_b64" | "invalid_utf8_config"}
 * NULL or non-UTF-8 arguments count as the empty text. Takes no engine. */
TIRN_CORE_EXPORT char *tirn_verify_config_json(const char *payload, const char *signature) TIRN_CORE_NOEXCEPT;

/* Releases a text returned by this interface; NULL is ignored. */
TIRN_CORE_EXPORT void tirn_string_free(char *text) TIRN_CORE_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* TIRN_CORE_H */
