// A 32-bit program on 64-bit Windows (WOW64) has "C:\Windows\System32" turned
// into "C:\Windows\SysWOW64" behind its back: a name that Explorer or a 64-bit
// console hands over would open another file of the same name there, and an
// in-place command would then encrypt and destroy that one. While a
// TNativeNames lives, the names this thread gives the system mean what they
// mean to every other program.
//
// Keep it around the one call that takes a name: while it lives the loader
// would look for 64-bit libraries too. A 64-bit program, and 32-bit Windows,
// have no such redirection, and it does nothing there.
#pragma once

class TNativeNames {
 public:
  TNativeNames();
  ~TNativeNames();
  TNativeNames(const TNativeNames&) = delete;
  TNativeNames& operator=(const TNativeNames&) = delete;

 private:
  void* saved_ = nullptr;
  bool disabled_ = false;
};
