// Times the file passes a user waits for, on a real file, without the key
// derivation: the AES engine both ways and the file digest. Prints one line per
// pass: "name seconds".
//   engine_bench FILE WORKDIR
#include <chrono>
#include <cstdio>
#include <string>

#include "base/Utf8.h"
#include "engine/FileDigest.h"
#include "engine/FileTransform.h"
#include "platform/FileSystem.h"

namespace {

// The file system removes a file through a handle on it.
void Remove(TFileSystem& fs, const TText& name) {
  fs.Open(name, TOpenMode::HoldToRemove)->DeleteAndClose();
}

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
  const TText encrypted = TextFromUtf8(std::string(argv[2]) + "/engine.enc");
  const TText decrypted = TextFromUtf8(std::string(argv[2]) + "/engine.dec");
  uint8_t key[32];
  for (int i = 0; i < 32; ++i) key[i] = uint8_t(i * 7 + 1);
  try {
    for (const TText& name : {encrypted, decrypted})
      if (fs.FileExists(name)) Remove(fs, name);
    const double encrypt = Seconds([&] {
      auto source = fs.Open(plain, TOpenMode::Read);
      auto destination = fs.Open(encrypted, TOpenMode::CreateNew);
      static_cast<void>(
          TransformFile(TBlockCipher::AES, nullptr, *source, *destination, key, 32, 1, 0));
      destination->Close();
    });
    const double decrypt = Seconds([&] {
      auto source = fs.Open(encrypted, TOpenMode::Read);
      auto destination = fs.Open(decrypted, TOpenMode::CreateNew);
      if (!TransformFile(TBlockCipher::AES, nullptr, *source, *destination, key, 32, 0, 0))
        std::fprintf(stderr, "engine_bench: the encrypted file does not decrypt\n");
      destination->Close();
    });
    uint8_t digest[16];
    const double md5 = Seconds([&] { MD5File(nullptr, fs, plain, digest); });
    Remove(fs, encrypted);
    Remove(fs, decrypted);
    std::printf("aes256-encrypt %.3f\naes256-decrypt %.3f\nmd5file %.3f\n", encrypt, decrypt, md5);
  } catch (const TFileError& error) {
    std::fprintf(stderr, "engine_bench: %s\n", error.what());
    return 3;
  }
  return 0;
}
