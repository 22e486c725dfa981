// The decrypt and verify commands on any file, with the sample password: the
// rules of DecryptRuns.h hold. The key comes from the sample table at once,
// but every run that reads a body derives a check block, which takes tens of
// milliseconds; so each input runs one setting and one way of starting the
// decryption, chosen by its first byte: setting = byte % 5, start = byte / 5 % 3
// (window, tool, tool with an output name). The rest of the input is the file.
#include <cstdio>

#include "DecryptRuns.h"
#include "FuzzTarget.h"
#include "SampleKeys.h"
#include "commands/CommandKey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = (SetCommandKeyDeriver(SampleKeyDeriver), true);
  (void)installed;
  if (size == 0) return 0;
  const int setting = data[0] % CipherItemCount;
  const TDecryptStart start =
      data[0] / CipherItemCount % 2 == 0 ? TDecryptStart::InPlace : TDecryptStart::WithOutput;
  const TDecryptRuns runs =
      RunDecryptCommands(TMemoryBytes(data + 1, data + size), setting, {start});
  for (const std::string& rule : runs.Broken)
    std::fprintf(stderr, "%s, %zu bytes: %s\n", CipherItems[setting].Name, size - 1, rule.c_str());
  FUZZ_CHECK(runs.Broken.empty());
  return 0;
}
