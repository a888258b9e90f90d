/* Create, query and free cycles through the interface, for a leak checker
 * (run under valgrind by ctest). Usage: tirn_core_cycles [CYCLES] */
#include "tirn_core.h"

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  long cycles = argc > 1 ? strtol(argv[1], NULL, 10) : 1000;
  long i;
  for (i = 0; i < cycles; ++i) {
    TirnEngineHandle *engine =
        tirn_engine_new(i % 2 ? "||ads.example.com^\nexample.org##.ad\n" : NULL);
    tirn_string_free(tirn_cosmetic_resources(engine, "https://www.youtube.com/watch?v=x"));
    tirn_string_free(tirn_cosmetic_resources(engine, "not an address"));
    (void)tirn_should_block_dns_domain(engine, "doubleclick.net.");
    (void)tirn_should_block_dns_domain(engine, "localhost");
    tirn_string_free(tirn_verify_config_json("QUJD", "QUJD"));
    tirn_string_free(tirn_convert_to_ios_content_blocking("||ads.example.com^\n"));
    /* The whole built-in list now and then: it is the slow one. */
    if (i % 250 == 0) tirn_string_free(tirn_convert_to_ios_content_blocking(NULL));
    tirn_engine_free(engine);
  }
  printf("tirn_core_cycles: %ld cycles\n", cycles);
  return 0;
}
