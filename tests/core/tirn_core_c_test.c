/* The core's interface table exercised from C11, through a build of the
 * shared library that trusts the TEST signer: the key pair in
 * tests/data/config-signing-test-key.{pub,seed}, made for tests only, and
 * the prefix TIRN_TEST_CONFIG_PREFIX. */
#include "tirn_core.h"

#include <sodium.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Counts failed checks instead of stopping at the first, so one run reports them all. Broken test
   set-up exits with status 2 instead. */
static int failures = 0;

/* Returns even when the condition is false, so the code after a failed check still runs and has to
   cope with it. */
static void check(bool ok, const char *label) {
  if (!ok) {
    fprintf(stderr, "FAILED: %s\n", label);
    ++failures;
  }
}

/* Compares an owned result text with `expected` (NULL: expects NULL) and
 * releases it. */
static void check_text(char *text, const char *expected, const char *label) {
  if (expected == NULL) {
    check(text == NULL, label);
  } else if (text == NULL) {
    fprintf(stderr, "FAILED: %s: got NULL\n", label);
    ++failures;
  } else if (strcmp(text, expected) != 0) {
    fprintf(stderr, "FAILED: %s:\n  got      %s\n  expected %s\n", label, text, expected);
    ++failures;
  }
  tirn_string_free(text);
}

/* ---- signing with the test key ---------------------------------------- */

static unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
/* Filled by load_test_key and read by sign, so the key has to be loaded before anything is signed. */
static unsigned char secret_key[crypto_sign_SECRETKEYBYTES];

/* Takes the first line of a test data file as hex and demands exactly `size` bytes: a 32-byte key
   needs 64 digits. A failure ends the program, because without the key pair no verdict below means
   anything. */
static void read_hex_file(const char *name, unsigned char *out, size_t size) {
  char path[4096];
  char line[256] = {0};
  size_t length = 0;
  FILE *file;
  snprintf(path, sizeof path, "%s/%s", TIRN_TEST_DATA_DIR, name);
  file = fopen(path, "r");
  if (file == NULL || fgets(line, sizeof line, file) == NULL) {
    fprintf(stderr, "cannot read %s\n", path);
    exit(2);
  }
  fclose(file);
  /* The line ending has to go: sodium_hex2bin is given no characters to ignore and no end pointer,
     so it refuses text with anything left over after the digits. */
  line[strcspn(line, "\r\n")] = '\0';
  /* Too many digits fail inside sodium_hex2bin; too few decode without error, and the length
     comparison catches them. */
  if (sodium_hex2bin(out, size, line, strlen(line), NULL, &length, NULL) != 0 || length != size) {
    fprintf(stderr, "bad hex in %s\n", path);
    exit(2);
  }
}

/* Derives the key pair from the seed and compares the public half with the stored one, so
   mismatched files stop the run here instead of showing up later as refused signatures. */
static void load_test_key(void) {
  unsigned char seed[crypto_sign_SEEDBYTES];
  unsigned char expected_public[crypto_sign_PUBLICKEYBYTES];
  if (sodium_init() < 0) exit(2);
  read_hex_file("config-signing-test-key.seed", seed, sizeof seed);
  read_hex_file("config-signing-test-key.pub", expected_public, sizeof expected_public);
  crypto_sign_seed_keypair(public_key, secret_key, seed);
  if (memcmp(public_key, expected_public, sizeof public_key) != 0) {
    fprintf(stderr, "test key files do not belong together\n");
    exit(2);
  }
}

/* Base64 of `size` bytes into a new string. */
static char *base64(const void *bytes, size_t size) {
  size_t length = sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL);
  char *out = malloc(length);
  if (out == NULL) exit(2);
  sodium_bin2base64(out, length, bytes, size, sodium_base64_VARIANT_ORIGINAL);
  return out;
}

/* Base64 signature over `prefix` followed by `text`, into a new string. */
static char *sign(const char *prefix, const char *text) {
  unsigned char signature[crypto_sign_BYTES];
  size_t prefix_length = strlen(prefix);
  size_t text_length = strlen(text);
  /* The extra byte keeps the request above zero when both texts are empty; malloc(0) may return
     NULL, which the next line would take for lack of memory. */
  unsigned char *message = malloc(prefix_length + text_length + 1);
  if (message == NULL) exit(2);
  memcpy(message, prefix, prefix_length);
  memcpy(message + prefix_length, text, text_length);
  /* Prefix and text are signed as one run of bytes, with no separator and no terminator. */
  crypto_sign_detached(signature, NULL, message, prefix_length + text_length, secret_key);
  free(message);
  return base64(signature, sizeof signature);
}

static char *duplicate(const char *text) {
  size_t length = strlen(text);
  char *out = malloc(length + 1);
  if (out == NULL) exit(2);
  memcpy(out, text, length + 1);
  return out;
}

static char *concat3(const char *a, const char *b, const char *c) {
  size_t la = strlen(a), lb = strlen(b), lc = strlen(c);
  char *out = malloc(la + lb + lc + 1);
  if (out == NULL) exit(2);
  memcpy(out, a, la);
  memcpy(out + la, b, lb);
  memcpy(out + la + lb, c, lc + 1);
  return out;
}

/* ---- the verdict table --------------------------------------------------- */

static void verdict_table(void) {
  const char *prefix = TIRN_TEST_CONFIG_PREFIX;
  const char *config = "{\"posters\":[],\"maintenance\":{\"enabled\":false}}";
  const char *bad_sig = "{\"ok\":false,\"error\":\"bad_sig_b64\"}";
  const char *invalid = "{\"ok\":false,\"error\":\"invalid_signature\"}";
  const char *bad_payload = "{\"ok\":false,\"error\":\"bad_payload_b64\"}";
  const char *invalid_utf8 = "{\"ok\":false,\"error\":\"invalid_utf8_config\"}";
  /* 0xc3 opens a two-byte UTF-8 sequence, but 0x28 is "(" and no continuation byte, so the text is
     malformed. */
  const char not_utf8_config[] = "{\"a\":\"\xc3\x28\"}";
  /* Four bytes with a NUL in third place, which is why it is encoded with sizeof below: strlen
     would stop after "{}". */
  const char nul_config[] = {'{', '}', '\0', 'x'};
  /* One byte short of crypto_sign_BYTES. Its Base64 is well formed, so the expected verdict is
     invalid_signature and not bad_sig_b64. */
  const unsigned char sixty_three[63] = {0};

  /* The signature covers the prefix and the Base64 text, not the decoded config; over_bytes below
     signs the decoded form to show that this is refused. */
  char *payload = base64(config, strlen(config));
  char *signature = sign(prefix, payload);
  char *success = concat3("{\"ok\":true,\"config\":", config, "}");
  char *padded_payload = concat3("\r\n", payload, "\n");
  char *padded_signature = concat3("\n", signature, "\n\n");
  char *broken_signature = duplicate(signature);
  char *broken_payload = duplicate(payload);
  char *not_utf8 = base64(not_utf8_config, strlen(not_utf8_config));
  char *nul_inside = base64(nul_config, sizeof nul_config);
  char *short_signature = base64(sixty_three, sizeof sixty_three);
  char *unprefixed = sign("", payload);
  char *over_bytes = sign(prefix, config);
  char *broken_payload_signature;

  broken_signature[10] = '\n';
  /* Put a line break inside the payload text: "ab" -> "a\nb". */
  {
    size_t length = strlen(payload);
    /* Two extra bytes, for the line break and the terminator. The payload must have at least eight
       characters to go in front of the break. */
    char *with_break = malloc(length + 2);
    memcpy(with_break, payload, 8);
    with_break[8] = '\n';
    memcpy(with_break + 9, payload + 8, length - 8 + 1);
    free(broken_payload);
    broken_payload = with_break;
  }
  /* Has to come after the break is put in: this signature must match the broken text, so that the
     check gets past the signature and fails at decoding. */
  broken_payload_signature = sign(prefix, broken_payload);

  check(strlen(invalid_utf8) == 42, "invalid_utf8_config verdict is 42 bytes");

  check_text(tirn_verify_config_json(payload, signature), success, "valid signature");
  check_text(tirn_verify_config_json(padded_payload, padded_signature), success,
             "line breaks around payload and signature");
  check_text(tirn_verify_config_json(payload, broken_signature), bad_sig,
             "line break inside the signature");
  /* Characters outside the Base64 alphabet fail the decoding, while the empty signature in the
     next check decodes to zero bytes and fails the verification instead. */
  check_text(tirn_verify_config_json(payload, "$$$$"), bad_sig, "signature not base64");
  check_text(tirn_verify_config_json(payload, ""), invalid, "empty signature");
  check_text(tirn_verify_config_json(payload, short_signature), invalid,
             "signature of 63 bytes");
  check_text(tirn_verify_config_json(payload, unprefixed), invalid,
             "signature without the prefix");
  check_text(tirn_verify_config_json(payload, over_bytes), invalid,
             "signature over the decoded bytes");
  /* This payload no longer decodes, yet the verdict is invalid_signature: the signature is judged
     before the payload is decoded. The next check passes that stage and so reaches
     bad_payload_b64. */
  check_text(tirn_verify_config_json(broken_payload, signature), invalid,
             "line break inside the payload");
  check_text(tirn_verify_config_json(broken_payload, broken_payload_signature), bad_payload,
             "line break inside a payload signed as it stands");
  {
    char *s = sign(prefix, not_utf8);
    check_text(tirn_verify_config_json(not_utf8, s), invalid_utf8, "payload not UTF-8");
    free(s);
  }
  {
    char *s = sign(prefix, nul_inside);
    /* The signature fits and the bytes are valid UTF-8, but a C string cannot carry a NUL in its
       middle, so NULL is expected in place of a cut-off verdict. */
    check_text(tirn_verify_config_json(nul_inside, s), NULL, "NUL byte inside the verdict");
    free(s);
  }
  check_text(tirn_verify_config_json(NULL, NULL), invalid, "NULL arguments");
  /* These bytes are not Base64 either, so the verdict shows that the text is replaced by the empty
     one before decoding; otherwise bad_sig_b64 would come back. */
  check_text(tirn_verify_config_json(payload, "\xff\xfe"), invalid,
             "non-UTF-8 signature counts as empty");
  {
    /* A non-UTF-8 payload counts as the empty text, which is what was
     * signed here. */
    char *s = sign(prefix, "");
    /* The config goes into the verdict as it stands, without being parsed, so the empty text
       leaves nothing between the colon and the brace. */
    check_text(tirn_verify_config_json("\xff", s), "{\"ok\":true,\"config\":}",
               "non-UTF-8 payload counts as empty");
    free(s);
  }

  free(payload);
  free(signature);
  free(success);
  free(padded_payload);
  free(padded_signature);
  free(broken_signature);
  free(broken_payload);
  free(not_utf8);
  free(nul_inside);
  free(short_signature);
  free(unprefixed);
  free(over_bytes);
  free(broken_payload_signature);
}

/* ---- engine, cosmetics, host names, conversion --------------------------- */

static const char empty_answer[] =
    "{\"hide_selectors\":[],\"injected_script\":\"\",\"generichide\":false}";

static void engine_table(void) {
  TirnEngineHandle *engine = tirn_engine_new(NULL);
  /* The .ad rule appears twice to check that duplicates collapse. The localhost rule is there to
     be passed over, because host names of a single label are turned down. */
  TirnEngineHandle *with_extra =
      tirn_engine_new("||ads.example.com^\n||localhost^\n"
                      "shop.example.org##.ad\nshop.example.org##.Banner\n"
                      "shop.example.org###ad\nshop.example.org##.ad\n");
  TirnEngineHandle *non_utf8 = tirn_engine_new("\xff\xfe");
  char *rules;

  check(strlen(empty_answer) == 62, "empty cosmetic answer is 62 bytes");
  check(engine != NULL, "engine without extra rules");
  check(with_extra != NULL, "engine with extra rules");
  check(non_utf8 != NULL, "engine with non-UTF-8 extra rules");

  check_text(tirn_cosmetic_resources(NULL, "https://www.youtube.com/"), empty_answer,
             "cosmetics without engine");
  check_text(tirn_cosmetic_resources(engine, NULL), empty_answer, "cosmetics of NULL address");
  check_text(tirn_cosmetic_resources(engine, ""), empty_answer, "cosmetics of empty address");
  check_text(tirn_cosmetic_resources(engine, "not a url"), empty_answer,
             "cosmetics of an unparsable address");
  check_text(tirn_cosmetic_resources(engine, "https://\xff.example/"), empty_answer,
             "cosmetics of a non-UTF-8 address");

  check(!tirn_should_block_dns_domain(NULL, "doubleclick.net"), "host check without engine");
  check(!tirn_should_block_dns_domain(engine, NULL), "NULL host");
  check(!tirn_should_block_dns_domain(engine, "doubleclick\xff.net"), "non-UTF-8 host");
  check(!tirn_should_block_dns_domain(engine, "..."), "dots only");
  check(!tirn_should_block_dns_domain(engine, " \t\n"), "white space only");
  check(!tirn_should_block_dns_domain(with_extra, "localhost"),
        "single label, even when a rule names it");
  check(!tirn_should_block_dns_domain(with_extra, "localhost..."),
        "single label with trailing dots");
  check(!tirn_should_block_dns_domain(engine, "www.youtube.com"), "platform host not blocked");

  /* The empty text is a given list without rules, whereas NULL, in the next call, selects the
     built-in list. */
  check_text(tirn_convert_to_ios_content_blocking(""), "[]", "conversion of the empty list");

  rules = tirn_convert_to_ios_content_blocking(NULL);
  /* 11 is the length of the compared start, so the array must open with a rule whose first member
     is "action". */
  check(rules != NULL && strncmp(rules, "[{\"action\":", 11) == 0 &&
            strstr(rules, "doubleclick") != NULL,
        "conversion of the built-in list");
  {
    char *from_bad_text = tirn_convert_to_ios_content_blocking("\xff\xfe");
    /* `rules` is tested again because the failed check above would not have stopped the run, and
       strcmp must not get NULL. */
    check(rules != NULL && from_bad_text != NULL && strcmp(rules, from_bad_text) == 0,
          "non-UTF-8 list converts the built-in list");
    tirn_string_free(from_bad_text);
  }
  check_text(tirn_convert_to_ios_content_blocking("! only a comment\n\n"), "[]",
             "conversion of a list without rules");
  tirn_string_free(rules);

  check(tirn_should_block_dns_domain(engine, "doubleclick.net"), "built-in host rule");
  check(tirn_should_block_dns_domain(engine, "doubleclick.net."), "trailing dot");
  check(tirn_should_block_dns_domain(engine, "doubleclick.net..."), "trailing dots");
  check(tirn_should_block_dns_domain(engine, "  doubleclick.net\n"), "white space around");
  check(!tirn_should_block_dns_domain(engine, "double click.net"), "white space inside");
  check(tirn_should_block_dns_domain(with_extra, "ads.example.com"), "extra host rule");
  check(!tirn_should_block_dns_domain(engine, "ads.example.com"), "extra rule only when added");
  {
    /* Sorted by bytes ("#" before "." before letters, upper case before
     * lower case), the duplicate rule once; any generic selectors of the
     * built-in list sort after these. */
    const char *start = "{\"hide_selectors\":[\"#ad\",\".Banner\",\".ad\"";
    char *json = tirn_cosmetic_resources(with_extra, "https://shop.example.org/");
    /* The quotes are part of the searched text, so a longer selector such as ".ad-box" would not
       count as a repeat of ".ad". */
    check(json != NULL && strncmp(json, start, strlen(start)) == 0 &&
              strstr(json + strlen(start), "\".ad\"") == NULL,
          "sorted selectors without duplicates");
    tirn_string_free(json);
  }

  tirn_engine_free(non_utf8);
  tirn_engine_free(with_extra);
  tirn_engine_free(engine);
  tirn_engine_free(NULL);
  tirn_string_free(NULL);
}

/* The key comes first because the verdict table signs its own payloads with it. */
int main(void) {
  load_test_key();
  verdict_table();
  engine_table();
  if (failures != 0) {
    fprintf(stderr, "%d check(s) failed\n", failures);
    return 1;
  }
  printf("tirn_core_c_test: all checks passed\n");
  return 0;
}
