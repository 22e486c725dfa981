// Small helpers shared by the unit tests: hex conversion and NIST CAVP files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

Bytes FromHex(const std::string& hex);
std::string ToHex(const uint8_t* data, std::size_t size);
inline std::string ToHex(const Bytes& data) {
  return ToHex(data.data(), data.size());
}

// One "Key = Value" group of a .rsp file; keys as written ("Len", "Msg", "MD", "KEY", ...).
// Section headers such as "[ENCRYPT]" are stored under the key "Section".
using RspRecord = std::map<std::string, std::string>;

// The MD5 test suite of RFC 1321, appendix A.5.
struct Md5Vector {
  const char* message;
  const char* digest;
};
extern const Md5Vector kRfc1321Suite[7];

// Path of a file in Debian's python3-cryptography-vectors, as this platform opens it.
std::string VectorsPath(const std::string& relative);
// The records of a CAVP response file; an empty vector when the file cannot be read.
std::vector<RspRecord> ReadRspFile(const std::string& path);
