/*
 * Reports a failed check on stderr, then ends the process by SIGABRT.
 */
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/fuzz_target.h"

namespace airtime::fuzz {

void Broken(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace airtime::fuzz
