// Runs every line of tests/samples/samples.txt through the decrypt and verify
// commands and compares the outcome with the expected one; with --derive-keys,
// derives the sample keys with the real derivation and compares them with the
// table in SampleKeys.cpp instead.
// usage: sample_replay SAMPLES_FOLDER | --derive-keys
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "DecryptRuns.h"
#include "SampleKeys.h"
#include "commands/CommandKey.h"
#include "commands/Commands.h"
#include "crypto/CipherItems.h"

namespace {

// `found` tells only whether the file opened. A missing file and an empty one both give no bytes,
// so callers must test `found` before they use the result.
TMemoryBytes ReadBytes(const std::string& path, bool& found) {
  std::ifstream file(path, std::ios::binary);
  found = bool(file);
  return TMemoryBytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Gives the exit code: 0 when every key agrees, 1 otherwise. A row of the table is 48 bytes wide,
// but only the item's KeyBytes are compared.
int DeriveKeys() {
  int wrong = 0;
  for (const TCipherItem& item : CipherItems) {
    uint8_t key[48] = {};
    DeriveKeyForItem(item, SamplePassword, key);
    const bool same = std::memcmp(key, SampleKeys[item.Index], item.KeyBytes) == 0;
    std::printf("%-4s %s\n", same ? "ok" : "FAIL", item.Name);
    if (!same) ++wrong;
  }
  return wrong == 0 ? 0 : 1;
}

int ReplaySamples(const std::string& folder) {
  // Must come before the first RunDecryptCommands, which needs this deriver in place.
  SetCommandKeyDeriver(SampleKeyDeriver);
  bool found = false;
  const TMemoryBytes plainText = ReadBytes(folder + "/plain.txt", found);
  std::ifstream table(folder + "/samples.txt");
  if (!found || !table) {
    std::fprintf(stderr, "sample_replay: no plain.txt or samples.txt in %s\n", folder.c_str());
    return 2;
  }
  int lines = 0, failed = 0;
  std::string line;
  while (std::getline(table, line)) {
    // Without a "#", find gives npos and substr keeps the whole line. A blank line or one that is
    // all comment then yields no name and is not counted.
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string name, setting, expect;
    std::size_t plainBytes = 0;
    if (!(fields >> name)) continue;
    ++lines;
    fields >> setting >> expect;
    // Only "decrypts" has a fourth field, the number of plain bytes. If it is missing or not a
    // number, the stream fails and the check below reports the line.
    if (expect == "decrypts") fields >> plainBytes;
    const TCipherItem* item = FindCipherItem(setting);
    const TMemoryBytes encrypted = ReadBytes(folder + "/" + name, found);
    // Failed is never a valid expectation, so here it marks a word that is none of the three.
    const TCommandOutcome expected = expect == "decrypts"   ? TCommandOutcome::Done
                                     : expect == "rejected" ? TCommandOutcome::Rejected
                                     : expect == "refused"  ? TCommandOutcome::Refused
                                                            : TCommandOutcome::Failed;
    // The bound on plainBytes also keeps the iterator range taken from plainText below inside the
    // buffer. A bad line counts as failed, and the replay goes on with the next one.
    if (!item || !found || expected == TCommandOutcome::Failed || !fields ||
        plainBytes > plainText.size()) {
      std::printf("FAIL %s %s: unreadable line or file\n", name.c_str(), setting.c_str());
      ++failed;
      continue;
    }

    const TDecryptRuns runs = RunDecryptCommands(encrypted, item->Index);
    // Bytes matter only where decryption is expected: "decrypts 5" asks for exactly the first five
    // bytes of plain.txt.
    const bool rightPlain =
        expected != TCommandOutcome::Done ||
        runs.Plain ==
            TMemoryBytes(plainText.begin(), plainText.begin() + std::ptrdiff_t(plainBytes));
    const bool passed = runs.Outcome == expected && rightPlain && runs.Broken.empty();
    std::printf("%-4s %-34s %-12s expected %s, got %s%s\n", passed ? "ok" : "FAIL", name.c_str(),
                setting.c_str(), OutcomeName(expected), OutcomeName(runs.Outcome),
                rightPlain ? "" : " with other bytes than plain.txt");
    for (const std::string& rule : runs.Broken) std::printf("       %s\n", rule.c_str());
    if (!passed) ++failed;
  }
  // An empty table must not pass as success. Exit code 2 means that nothing could be replayed, 1
  // that some sample failed.
  if (lines == 0) {
    std::fprintf(stderr, "sample_replay: samples.txt lists no file\n");
    return 2;
  }
  std::printf("%d samples, %d as expected, %d not\n", lines, lines - failed, failed);
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Tested first, because any other single argument is taken as the samples folder.
  if (argc == 2 && std::string(argv[1]) == "--derive-keys") return DeriveKeys();
  if (argc == 2) return ReplaySamples(argv[1]);
  std::fprintf(stderr, "usage: sample_replay SAMPLES_FOLDER | --derive-keys\n");
  return 2;
}
