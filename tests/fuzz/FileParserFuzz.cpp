// What is read from any file before a command decides anything: whether it is
// encrypted, and its check block. The input also serves as a file name and as
// sizes, for the names and sizes derived from a file (FileFormat.h).
#include <algorithm>
#include <cstring>
#include <memory>

#include "../unit/MemoryStreams.h"
#include "FuzzTarget.h"
#include "engine/EncryptedHeader.h"
#include "engine/FileFormat.h"

namespace {

const TText kName = u"C:\\Samples\\report.enc";

// "The extension (from the last "." after the last "\", "/" or ":") replaced by
// ".TMP", or ".TMP" appended."
void CheckTemporaryName(const TText& name) {
  const TText temporary = TemporaryFileName(name);
  FUZZ_CHECK(temporary.size() >= 4 && temporary.compare(temporary.size() - 4, 4, u".TMP") == 0);
  const std::size_t kept = temporary.size() - 4;
  FUZZ_CHECK(kept <= name.size() && name.compare(0, kept, temporary, 0, kept) == 0);
  const TText dropped = name.substr(kept);
  if (dropped.empty()) {
    const std::size_t separator = name.find_last_of(u"\\/:");
    FUZZ_CHECK(name.find(u'.', separator == TText::npos ? 0 : separator) == TText::npos);
  } else {
    FUZZ_CHECK(dropped[0] == u'.' && dropped.find_first_of(u".\\/:", 1) == TText::npos);
  }
}

// For L > 0 plain bytes the file is the header, C0, the n = L div b whole blocks
// and the final block: a whole number of blocks after the header, and one to b
// bytes more than the header, C0 and L.
void CheckEncryptedSize(int64_t plainSize) {
  for (const int b : {8, 16}) {
    const int64_t size = EncryptedFileSize(plainSize, b);
    if (plainSize == 0) {
      FUZZ_CHECK(size == HeaderSize);
      continue;
    }
    const int64_t body = size - HeaderSize;
    FUZZ_CHECK(body % b == 0 && body >= 2 * b);
    FUZZ_CHECK(body - b - plainSize >= 1 && body - b - plainSize <= b);
    FUZZ_CHECK(EncryptedFileSize(plainSize + 1, b) >= size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TMemoryBytes bytes(data, data + size);
  const bool signature = BeginsWithSignature(data, size);

  TMemoryFileSystem fs;
  fs.Put(kName, bytes);
  FUZZ_CHECK(IsEncryptedFile(fs, kName) == signature);
  // A file that ends early under its reader (it shrank) counts only with all 8 bytes.
  const std::size_t limit = size > 0 ? data[size - 1] % (SignatureSize + 4) : 0;
  fs.ReadLimits[kName] = limit;
  FUZZ_CHECK(IsEncryptedFile(fs, kName) == (signature && limit >= std::size_t(SignatureSize)));
  fs.ReadLimits.clear();
  fs.Locked.insert(kName);
  FUZZ_CHECK(!IsEncryptedFile(fs, kName));
  fs.Locked.clear();

  // The check block is found only in a file that holds all of it.
  uint8_t check[CheckBlockSize] = {};
  if (size > std::size_t(CheckBlockOffset))
    std::memcpy(check, data + CheckBlockOffset,
                std::min(size - CheckBlockOffset, std::size_t(CheckBlockSize)));
  const std::unique_ptr<TFile> file = fs.Open(kName, TOpenMode::Read);
  FUZZ_CHECK(ReadCheckBlock(*file).Agrees(check) == (size >= std::size_t(HeaderSize)));
  check[size % CheckBlockSize] ^= 0x80;
  FUZZ_CHECK(!ReadCheckBlock(*file).Agrees(check));

  TText name;
  for (std::size_t i = 0; i + 1 < size; i += 2) name += char16_t(data[i] | data[i + 1] << 8);
  CheckTemporaryName(name);

  // Sizes far beyond any disk, but not near the end of int64_t.
  int64_t plainSize = 0;
  std::memcpy(&plainSize, data, std::min(size, sizeof plainSize));
  CheckEncryptedSize(int64_t(size));
  CheckEncryptedSize(plainSize & ((int64_t(1) << 56) - 1));
  return 0;
}
