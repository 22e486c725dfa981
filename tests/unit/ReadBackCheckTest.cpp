// The check that reads a new encrypted body back from the disk while it is
// written: it judges the bytes the file holds, not the ones handed to it, and
// a writer that gives up ends it instead of leaving it waiting.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "CommandTestSupport.h"
#include "MemoryStreams.h"
#include "engine/FileFormat.h"
#include "engine/FileTransform.h"
#include "engine/Fingerprint.h"
#include "engine/ReadBackCheck.h"

namespace {

// Writes on to a file, with one byte changed on its way to the disk.
class TFlippingSink : public TByteSink {
 public:
  TFlippingSink(TByteSink& file, int64_t flipAt) : file_(file), flipAt_(flipAt) {}
  void Write(const void* data, std::size_t size) override {
    std::string bytes(static_cast<const char*>(data), size);
    if (flipAt_ >= at_ && flipAt_ < at_ + int64_t(size)) bytes[std::size_t(flipAt_ - at_)] ^= 0x04;
    at_ += int64_t(size);
    file_.Write(bytes.data(), size);
  }

 private:
  TByteSink& file_;
  int64_t flipAt_, at_ = HeaderSize;
};

class ReadBackCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const uint8_t bytes[16] = {7, 1, 4, 2, 8, 5, 7, 1, 4, 2, 8, 5, 7, 1, 4, 2};
    key = std::make_unique<TCipherKey>(TBlockCipher::AES, bytes, 16);
    plain = Sample(70000);
    TMemorySource source(TMemoryBytes(plain.begin(), plain.end()));
    TMemorySink sink;
    const uint8_t firstBlock[16] = {};
    ASSERT_TRUE(TransformFileWithFirstBlock(*key, TDirection::Encrypt, nullptr, source, sink, 0,
                                            firstBlock));
    body.assign(sink.Data.begin(), sink.Data.end());
    TFingerprint print;
    print.Add(plain.data(), plain.size());
    plainPrint = print.Value();
    NewFile();
  }

  // The new encrypted file as the command makes it, its header written.
  void NewFile() {
    file.reset();
    std::filesystem::remove(folder.Native("new.enc"));
    file = SystemFileSystem().Open(folder.Path("new.enc"), TOpenMode::CreateNew);
    file->Write(std::string(HeaderSize, 'h').data(), HeaderSize);
  }

  // Writes the first `length` bytes of the body through `check` in pieces of
  // `piece`, as the cipher hands them over.
  void WriteBody(TReadBackCheck& check, std::size_t length, std::size_t piece = 5000) {
    for (std::size_t at = 0; at < length; at += piece)
      check.Write(body.data() + at, std::min(piece, length - at));
  }

  TTempFolder folder;
  std::unique_ptr<TCipherKey> key;
  std::string plain, body;
  uint64_t plainPrint = 0;
  std::unique_ptr<TFile> file;
};

TEST_F(ReadBackCheckTest, ABodyWrittenWholeReadsBackAsThePlainText) {
  TReadBackCheck check(*key, *file, file->Reopen(), HeaderSize, int64_t(body.size()));
  WriteBody(check, body.size());
  check.Close();
  uint64_t fingerprint = 0;
  EXPECT_TRUE(check.Result(fingerprint));
  EXPECT_EQ(fingerprint, plainPrint);
  EXPECT_TRUE(check.Done());
  EXPECT_EQ(check.Percent(), 100);
}

// One byte that reached the disk otherwise than it was handed over: the
// check must see it, whether in C0, the middle or the final block.
TEST_F(ReadBackCheckTest, ABodyThatReachedTheDiskChangedFailsTheCheck) {
  for (const std::size_t at : {std::size_t(3), body.size() / 2, body.size() - 2}) {
    SCOPED_TRACE("byte " + std::to_string(at) + " of the body");
    NewFile();
    TFlippingSink flipping(*file, HeaderSize + int64_t(at));
    TReadBackCheck check(*key, flipping, file->Reopen(), HeaderSize, int64_t(body.size()));
    WriteBody(check, body.size());
    check.Close();
    uint64_t fingerprint = 0;
    const bool wellFormed = check.Result(fingerprint);
    EXPECT_FALSE(wellFormed && fingerprint == plainPrint) << "the change went unseen";
  }
}

// A writer that fails part way ends the check: it neither waits for bytes
// that will never come nor passes a body cut short.
TEST_F(ReadBackCheckTest, AWriterThatGivesUpEndsTheCheck) {
  {
    TReadBackCheck check(*key, *file, file->Reopen(), HeaderSize, int64_t(body.size()));
    WriteBody(check, body.size() / 2);
    check.Close();
    uint64_t fingerprint = 0;
    bool wellFormed = true;
    try {
      wellFormed = check.Result(fingerprint);
    } catch (const TFileError&) {
      wellFormed = false;
    }
    EXPECT_FALSE(wellFormed) << "a body cut short passed";
  }
  // Gone without Close, as when the writing threw.
  TReadBackCheck check(*key, *file, file->Reopen(), HeaderSize, int64_t(body.size()));
  WriteBody(check, 4096);
}

}  // namespace
