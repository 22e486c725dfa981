// Erasing secrets with a write the optimiser cannot drop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

void SecureWipe(void* data, std::size_t size);

template <typename T>
void SecureWipeObject(T& object) {
  SecureWipe(&object, sizeof object);
}

// Wipes a string's characters when the scope that holds it ends, however it
// ends: a password on its way to a key derivation that may throw.
template <typename String>
class TWipedAtExit {
 public:
  explicit TWipedAtExit(String& text) : text_(text) {}
  ~TWipedAtExit() {
    if (!text_.empty()) SecureWipe(&text_[0], text_.size() * sizeof text_[0]);
  }
  TWipedAtExit(const TWipedAtExit&) = delete;
  TWipedAtExit& operator=(const TWipedAtExit&) = delete;

 private:
  String& text_;
};

// Room for secret bytes, left as the allocator gives it: a buffer sized for a
// large file costs a small one only the pages it fills, not a clearing of all
// of it. Wiped when it goes, as far as its users said they wrote (Used).
class TWipedBuffer {
 public:
  explicit TWipedBuffer(std::size_t size) : bytes_(new uint8_t[size]), size_(size) {}
  ~TWipedBuffer() { SecureWipe(bytes_.get(), used_); }
  TWipedBuffer(const TWipedBuffer&) = delete;
  TWipedBuffer& operator=(const TWipedBuffer&) = delete;

  uint8_t* Data() const { return bytes_.get(); }
  // Bytes before `end` may have been written; from one thread at a time.
  void Used(std::size_t end) {
    if (end > used_) used_ = end < size_ ? end : size_;
  }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  std::size_t size_, used_ = 0;
};
