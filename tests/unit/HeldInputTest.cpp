// The input a command holds from its first read to its last step: before it
// is destroyed or replaced, any change another program made to it or to its
// name since it was opened is found, and holding it anew never holds another
// file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "CommandTestSupport.h"
#include "commands/HeldInput.h"

namespace {

namespace fs = std::filesystem;

TEST(HeldInput, AChangeByAnotherProgramIsFoundBeforeTheFileIsDestroyed) {
  TTempFolder folder;
  const struct {
    const char* Name;
    // Makes the change; false where the system keeps it out of a held file.
    std::function<bool()> Change;
    bool Changed = true;
  } cases[] = {
      {"nothing", [] { return true; }, false},
      {"appended to",
       [&] {
         std::ofstream out(folder.Native("in.txt"), std::ios::binary | std::ios::app);
         out << "more";
         out.close();
         return bool(out);
       }},
      {"replaced under its name",
       [&] {
         std::error_code error;
         folder.Put("other.new", "another file");
         fs::rename(folder.Native("other.new"), folder.Native("in.txt"), error);
         return !error;
       }},
      {"renamed away",
       [&] {
         std::error_code error;
         fs::rename(folder.Native("in.txt"), folder.Native("moved.txt"), error);
         return !error;
       }},
      {"removed",
       [&] {
         std::error_code error;
         return fs::remove(folder.Native("in.txt"), error);
       }},
  };
  for (const auto& c : cases) {
    for (const bool reacquire : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (reacquire ? ", held anew" : ", checked"));
      for (const auto& name : folder.Names()) fs::remove(folder.Native(name));
      folder.Put("in.txt", "the user's file");
      auto held = SystemFileSystem().OpenFolder(folder.Path(""));
      THeldInput input(*held, u"in.txt", folder.Path("in.txt"), TOpenMode::Hold);
      if (!c.Change()) continue;
      const auto check = [&] {
        if (reacquire)
          input.Reacquire(TOpenMode::HoldToDestroy);
        else
          input.CheckUnchanged();
      };
      if (!c.Changed) {
        EXPECT_NO_THROW(check());
        EXPECT_FALSE(input.WrittenSinceStart());
        continue;
      }
      try {
        check();
        ADD_FAILURE() << "not found";
      } catch (const TFileError& error) {
        EXPECT_EQ(error.Kind, TFileErrorKind::Changed);
        EXPECT_EQ(error.Path, folder.Path("in.txt")) << "named as the user named it";
      }
      if (std::string(c.Name) == "replaced under its name") {
        EXPECT_EQ(folder.Get("in.txt"), "another file") << "the other file was touched";
      }
    }
  }
}

}  // namespace
