// The branch filter on arbitrary bytes: decoding gives back exactly what
// encoding was given, in either form (the first byte chooses), wherever
// conversions overlap, markers change or the buffer ends.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sfx/BranchFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const BranchForms forms = (data[0] & 1) ? BranchForms::kX64 : BranchForms::kX86;
  const std::vector<std::uint8_t> original(data + 1, data + size);
  std::vector<std::uint8_t> bytes = original;
  EncodeBranches(bytes.data(), bytes.size(), forms);
  DecodeBranches(bytes.data(), bytes.size(), forms);
  if (bytes != original) std::abort();
  return 0;
}
