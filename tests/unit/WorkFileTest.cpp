// The work file a command writes before its result goes into place: it never
// takes a name that is there already, goes only while it is the command's own,
// tells when its name no longer leads to it, and wipes plain text on the way
// out, wherever another program moved it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "CommandTestSupport.h"
#include "commands/WorkFile.h"

namespace {

class WorkFileTest : public ::testing::Test {
 protected:
  void SetUp() override { held = SystemFileSystem().OpenFolder(folder.Path("")); }

  // A work file "w.TMP" made in the folder, holding `content`.
  std::unique_ptr<TWorkFile> Made(const std::string& content,
                                  TWorkContent kind = TWorkContent::Encrypted) {
    auto work = std::make_unique<TWorkFile>(folder.Path(""), u"w.TMP", kind);
    TFile& file = work->Create(*held);
    file.Write(content.data(), content.size());
    file.Flush();
    return work;
  }

  TTempFolder folder;
  std::unique_ptr<TFolder> held;
};

TEST_F(WorkFileTest, ANameThatIsTakenIsNeverTakenOver) {
  folder.Put("w.TMP", "left by someone");
  TWorkFile work(folder.Path(""), u"w.TMP", TWorkContent::Encrypted);
  try {
    work.Create(*held);
    ADD_FAILURE() << "created over a file that was there";
  } catch (const TFileError& error) {
    EXPECT_EQ(error.Kind, TFileErrorKind::AlreadyExists);
  }
  EXPECT_FALSE(work.Exists());
  EXPECT_TRUE(work.Discard()) << "nothing of its own to remove";
  EXPECT_EQ(folder.Get("w.TMP"), "left by someone");
}

// Discarded, it goes; moved into place or kept, it is the user's and stays.
TEST_F(WorkFileTest, OnlyAFileStillItsOwnIsRemoved) {
  {
    auto work = Made("result");
    EXPECT_TRUE(work->Exists());
    EXPECT_TRUE(work->Discard());
    EXPECT_FALSE(folder.Exists("w.TMP"));
  }
  {
    auto work = Made("result");
    work->MoveInto(u"final.enc");
    EXPECT_TRUE(work->Discard());
    EXPECT_EQ(folder.Get("final.enc"), "result");
  }
  {
    auto work = Made("kept");
    work->Keep();
    EXPECT_TRUE(work->Discard());
    EXPECT_EQ(folder.Get("w.TMP"), "kept");
  }
}

TEST_F(WorkFileTest, ANameThatLeadsElsewhereIsAChange) {
  auto work = Made("ours");
  EXPECT_NO_THROW(work->CheckStillNamed(*held));
  const struct {
    const char* Name;
    bool Replace;  // another file under the name; else no file at all
  } changes[] = {{"replaced", true}, {"removed", false}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.Name);
    std::error_code error;
    std::filesystem::rename(folder.Native("w.TMP"), folder.Native("ours.moved"), error);
    if (error) GTEST_SKIP() << "the system keeps an open file from being renamed";
    if (c.Replace) folder.Put("w.TMP", "someone else's");
    try {
      work->CheckStillNamed(*held);
      ADD_FAILURE() << "not told";
    } catch (const TFileError& thrown) {
      EXPECT_EQ(thrown.Kind, TFileErrorKind::Changed);
    }
    std::filesystem::remove(folder.Native("w.TMP"));
    std::filesystem::rename(folder.Native("ours.moved"), folder.Native("w.TMP"));
  }
  EXPECT_NO_THROW(work->CheckStillNamed(*held)) << "back under its name";
}

// Plain text is overwritten through the handle before the name goes: a copy
// another program moved out of the way is wiped too, and a file put under the
// old name is not touched.
TEST_F(WorkFileTest, DiscardedPlainTextIsWipedWhereverItWent) {
  auto work = Made("the plain text", TWorkContent::PlainText);
  std::error_code error;
  std::filesystem::rename(folder.Native("w.TMP"), folder.Native("moved.txt"), error);
  if (error) GTEST_SKIP() << "the system keeps an open file from being renamed";
  folder.Put("w.TMP", "someone else's");
  EXPECT_TRUE(work->Discard()) << "what the name leads to is not ours to remove";
  EXPECT_EQ(folder.Get("w.TMP"), "someone else's");
  if (folder.Exists("moved.txt")) {
    EXPECT_EQ(folder.Get("moved.txt"), std::string(14, '\0'));
  }
}

// The last way to the data when the name was taken from it: a copy under a
// new name, never over a file that is there, with the whole content; the work
// file is kept as it is.
TEST_F(WorkFileTest, ACopyUnderANewNameHoldsTheContent) {
  auto work = Made(std::string(200000, 'd'));
  folder.Put("taken.enc", "someone's");
  EXPECT_THROW(work->SaveCopyAs(*held, u"taken.enc"), TFileError);
  EXPECT_EQ(folder.Get("taken.enc"), "someone's");
  work->SaveCopyAs(*held, u"saved.enc");
  EXPECT_EQ(folder.Get("saved.enc"), std::string(200000, 'd'));
  EXPECT_TRUE(work->Discard());
  EXPECT_EQ(folder.Get("w.TMP"), std::string(200000, 'd')) << "the work file is kept";
}

}  // namespace
