// Owner of a POSIX locale object made with newlocale; freed when it goes.
#pragma once

#include <locale.h>

class LocaleHandle {
 public:
  LocaleHandle(int categoryMask, const char* name) : handle_(newlocale(categoryMask, name, 0)) {}
  ~LocaleHandle() {
    if (handle_ != 0) freelocale(handle_);
  }
  LocaleHandle(const LocaleHandle&) = delete;
  LocaleHandle& operator=(const LocaleHandle&) = delete;

  bool valid() const { return handle_ != 0; }
  locale_t get() const { return handle_; }

 private:
  locale_t handle_;
};
