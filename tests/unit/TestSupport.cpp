/*
 * Turns hex text into bytes and back, holds the MD5 message and digest pairs, and reads response
 * files into records that a test looks up by key. ReadRspFile trims each line and gathers the
 * pairs until a blank line, a section header or the end of the file closes the record. VectorsPath
 * builds a path under the vectors directory, which the build can set through SW_VECTORS_DIR.
 */
#include "TestSupport.h"

#include <fstream>
#include <stdexcept>

#ifndef SW_VECTORS_DIR
#define SW_VECTORS_DIR "/usr/lib/python3/dist-packages/cryptography_vectors"
#endif

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw std::invalid_argument("not a hexadecimal digit");
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

}  // namespace

const Md5Vector kRfc1321Suite[7] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"1234567890123456789012345678901234567890"
     "1234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

Bytes FromHex(const std::string& hex) {
  Bytes out;
  // An odd last digit is dropped unread, so abc gives the one byte AB; a wrong character in a pair
  // throws.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(uint8_t(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])));
  return out;
}

std::string ToHex(const uint8_t* data, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

std::string VectorsPath(const std::string& relative) {
#ifdef _WIN32
  // Wine shows the Linux root as drive Z:.
  return std::string("Z:") + SW_VECTORS_DIR + "/" + relative;
#else
  return std::string(SW_VECTORS_DIR) + "/" + relative;
#endif
}

std::vector<RspRecord> ReadRspFile(const std::string& path) {
  std::vector<RspRecord> records;
  std::ifstream in(path);
  std::string line, section;
  RspRecord current;
  auto flush = [&] {
    if (!current.empty()) {
      // Set after the check above, so a section header with no keys under it adds no record.
      current["Section"] = section;
      records.push_back(current);
      current.clear();
    }
  };
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty()) {
      flush();
      continue;
    }
    if (line[0] == '#') continue;
    if (line[0] == '[') {
      // The open record belongs to the section before this line, so it has to be stored first.
      flush();
      section = line;
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Split at the first equals sign; a key given twice in a record keeps its later value.
    current[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
  }
  flush();
  return records;
}
