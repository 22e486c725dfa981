// Recognition of encrypted files, the temporary file name and the encrypted size.

#include <gtest/gtest.h>

#include <string>

#include "MemoryStreams.h"
#include "base/Utf8.h"
#include "engine/FileFormat.h"

namespace {

// Copying by iterators keeps zero bytes, so the 40 in the "longer" case reach the file instead of
// ending the text.
TMemoryBytes BytesOf(const std::string& text) {
  return TMemoryBytes(text.begin(), text.end());
}

TEST(FileFormat, IsEncryptedFileLooksAtTheFirstEightBytesOnly) {
  TMemoryFileSystem fs;
  fs.Put(u"exact", BytesOf("$$-EN-$$"));
  fs.Put(u"longer", BytesOf(std::string("$$-EN-$$") + std::string(40, '\0') + "anything"));
  fs.Put(u"lower", BytesOf("$$-en-$$ and more"));
  fs.Put(u"seven", BytesOf("$$-EN-$"));
  fs.Put(u"last differs", BytesOf("$$-EN-$#"));
  fs.Put(u"empty", {});
  fs.Put(u"locked", BytesOf("$$-EN-$$"));
  // This file starts with the right marker and still expects false: one that cannot be opened
  // counts as not encrypted, with no exception.
  fs.Locked.insert(u"locked");
  const struct {
    const char16_t* name;
    bool encrypted;
  } cases[] = {
      {u"exact", true},         {u"longer", true}, {u"lower", false},   {u"seven", false},
      {u"last differs", false}, {u"empty", false}, {u"missing", false}, {u"", false},
      {u"locked", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsEncryptedFile(fs, c.name), c.encrypted) << Utf8FromText(c.name);
}

// The extension starts at the last dot after the last `\`, `/` or `:`. The dot in `C:\a.b\file`
// belongs to the folder, so .TMP is appended there, while `D:.profile` is all extension and
// becomes `D:.TMP`.
TEST(FileFormat, TemporaryFileNameReplacesTheExtension) {
  const struct {
    const char16_t* name;
    const char16_t* temporary;
  } cases[] = {
      {u"C:\\Data\\report.docx", u"C:\\Data\\report.TMP"},
      {u"C:\\Data\\archive.tar.gz", u"C:\\Data\\archive.tar.TMP"},
      {u"C:\\Data\\README", u"C:\\Data\\README.TMP"},
      {u"C:\\a.b\\file", u"C:\\a.b\\file.TMP"},
      {u"x.TMP", u"x.TMP"},
      {u"x.tmp", u"x.TMP"},
      {u"/home/u.v/file", u"/home/u.v/file.TMP"},
      {u"C:/Data/report.docx", u"C:/Data/report.TMP"},
      {u"D:notes.txt", u"D:notes.TMP"},
      {u"D:.profile", u"D:.TMP"},
      {u"trailing.", u"trailing.TMP"},
      {u"", u".TMP"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8FromText(TemporaryFileName(c.name)), Utf8FromText(c.temporary));
}

// Empty content takes 24 bytes for either block size. Otherwise one block is added, and the
// content grows to the next multiple of the block, by a whole block if it already fits: 7 bytes
// with block 8 give 24 + 8 + 8 = 40, but 8 bytes give 24 + 8 + 16 = 48.
TEST(FileFormat, EncryptedFileSize) {
  const struct {
    int64_t plain;
    int block;
    int64_t encrypted;
  } cases[] = {
      {0, 8, 24},
      {0, 16, 24},
      {1, 8, 40},
      {1, 16, 56},
      {7, 8, 40},
      {8, 8, 48},
      {15, 16, 56},
      {16, 16, 72},
      {4096, 8, 4136},
      {4096, 16, 4152},
      {int64_t(1) << 40, 16, 24 + 16 + (int64_t(1) << 40) + 16},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EncryptedFileSize(c.plain, c.block), c.encrypted) << c.plain << " / " << c.block;
}

}  // namespace
