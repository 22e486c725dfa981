// Times the file passes a user waits for, on a real file, without the key
// derivation: the AES engine both ways and the file digest, and what the file
// system alone takes to read the file and to write as many bytes to a new one,
// in the blocks the streams use (the part of a command's time that is the
// system's copies, not the format's work). Prints one line per pass:
// "name seconds".
//   engine_bench FILE WORKDIR
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "engine/BufferedStreams.h"
#include "engine/FileDigest.h"
#include "engine/FileTransform.h"
#include "platform/FileSystem.h"

namespace {

// Runs the work once and returns the elapsed wall-clock time. steady_clock never steps backwards,
// so a change of the system time during a pass cannot distort the figure.
template <typename Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: engine_bench FILE WORKDIR\n");
    return 2;
  }
  TFileSystem& fs = SystemFileSystem();
  const TText plain = TextFromUtf8(argv[1]);
  const std::string encryptedPath = std::string(argv[2]) + "/engine.enc";
  const std::string decryptedPath = std::string(argv[2]) + "/engine.dec";
  const TText encrypted = TextFromUtf8(encryptedPath), decrypted = TextFromUtf8(decryptedPath);
  // The bench's own files: removed by name, which the commands never do.
  const auto removeOutputs = [&] {
    std::filesystem::remove(encryptedPath);
    std::filesystem::remove(decryptedPath);
  };
  uint8_t key[32];
  for (int i = 0; i < 32; ++i) key[i] = uint8_t(i * 7 + 1);
  const TCipherKey cipherKey(TBlockCipher::AES, key, 32);
  try {
    removeOutputs();
    const double encrypt = Seconds([&] {
      auto source = fs.Open(plain, TOpenMode::Read);
      auto destination = fs.Open(encrypted, TOpenMode::CreateNew);
      static_cast<void>(
          TransformFile(cipherKey, TDirection::Encrypt, nullptr, *source, *destination, 0));
      destination->Close();
    });
    const double decrypt = Seconds([&] {
      auto source = fs.Open(encrypted, TOpenMode::Read);
      auto destination = fs.Open(decrypted, TOpenMode::CreateNew);
      if (!TransformFile(cipherKey, TDirection::Decrypt, nullptr, *source, *destination, 0))
        std::fprintf(stderr, "engine_bench: the encrypted file does not decrypt\n");
      destination->Close();
    });
    uint8_t digest[16];
    const double md5 = Seconds([&] { MD5File(nullptr, fs, plain, digest); });
    removeOutputs();
    std::vector<uint8_t> block(StreamBlockSize);
    int64_t size = 0;
    const double read = Seconds([&] {
      auto source = fs.Open(plain, TOpenMode::Read);
      while (const std::size_t n = source->Read(block.data(), block.size())) size += int64_t(n);
    });
    const double write = Seconds([&] {
      auto destination = fs.Open(encrypted, TOpenMode::CreateNew);
      for (int64_t left = size; left > 0; left -= int64_t(block.size()))
        destination->Write(block.data(), std::size_t(std::min<int64_t>(left, block.size())));
      destination->Close();
    });
    removeOutputs();
    std::printf("aes256-encrypt %.3f\naes256-decrypt %.3f\nmd5file %.3f\nread %.3f\nwrite %.3f\n",
                encrypt, decrypt, md5, read, write);
  } catch (const TFileError& error) {
    std::fprintf(stderr, "engine_bench: %s\n", error.what());
    return 3;
  }
  return 0;
}
