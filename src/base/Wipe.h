// Erasing secrets with a write the optimiser cannot drop.
#pragma once

#include <cstddef>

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
