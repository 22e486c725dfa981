/*
 * Packs a start time and file names into UTF-16 units and unpacks them with checks; 0x00012345
 * travels as 0x2345, then 0x0001.
 */
#include "app/Handover.h"

TText EncodeHandover(uint32_t senderStart, const std::vector<TText>& names) {
  TText message;
  message += char16_t(senderStart & 0xFFFF);
  message += char16_t(senderStart >> 16);
  for (const TText& name : names) {
    message += name;
    message += u'\0';
  }
  return message;
}

bool DecodeHandover(const TText& message, uint32_t& senderStart, std::vector<TText>& names) {
  names.clear();
  if (message.size() < 3 || message.back() != u'\0') return false;
  senderStart = uint32_t(message[0]) | uint32_t(message[1]) << 16;
  std::size_t begin = 2;
  while (begin < message.size()) {
    // The last unit is known to be null, so a terminator is found for each name.
    const std::size_t end = message.find(u'\0', begin);
    // An empty name is no file; the message is not one of ours.
    if (end == begin) return false;
    names.push_back(message.substr(begin, end - begin));
    begin = end + 1;
  }
  return true;
}
