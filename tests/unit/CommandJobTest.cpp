// The names a command's job makes for itself: its work file never takes the
// name of the file it reads or of the result it writes, whatever their letter
// case; the set-aside name of an original is drawn anew each time.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "base/Utf8.h"
#include "commands/CommandJob.h"

namespace {

TEST(CommandJob, TheWorkFileStandsApartFromTheInputAndTheResult) {
  const struct {
    const char16_t* Input;
    const char16_t* Output;  // empty: in place
    const char16_t* WorkFolder;
    const char16_t* WorkEntry;
  } cases[] = {
      {u"/d/report.docx", u"", u"/d/", u"report.TMP"},
      {u"/d/report", u"", u"/d/", u"report.TMP"},
      {u"/d/x.TMP", u"", u"/d/", u"x.TMP.TMP"},
      {u"/d/x.tmp", u"", u"/d/", u"x.TMP.TMP"},
      {u"/d/x.TMP.TMP", u"", u"/d/", u"x.TMP.TMP.TMP"},
      {u"/d/a.txt", u"/d/out.TMP", u"/d/", u"out.TMP.TMP"},
      {u"/d/a.TMP", u"/d/a.enc", u"/d/", u"a.TMP.TMP"},
      {u"/d/a.TMP", u"/e/a.enc", u"/e/", u"a.TMP"},
      {u"/d/a.txt", u"/e/b.enc", u"/e/", u"b.TMP"},
  };
  for (const auto& c : cases) {
    TCommandRequest request;
    request.FileName = c.Input;
    request.OutputName = c.Output;
    const TPathParts work = WorkFileOf(request);
    EXPECT_EQ(Utf8FromText(work.Folder), Utf8FromText(c.WorkFolder)) << Utf8FromText(c.Input);
    EXPECT_EQ(Utf8FromText(work.Name), Utf8FromText(c.WorkEntry))
        << Utf8FromText(c.Input) << " -o " << Utf8FromText(c.Output);
  }
}

// "<16 letters and digits>-<n>.TMP" (n: the first free number), with letters
// drawn anew each time, and nothing made in the folder.
TEST(CommandJob, ASetAsideNameIsDrawnAnewEachTime) {
  TTempFolder folder;
  folder.Put("in.txt", "the original");
  TCommandRequest request;
  request.FileName = folder.Path("in.txt");
  TCommandJob job(SystemFileSystem(), request, TWorkContent::Encrypted);
  const std::string first = Utf8FromText(job.AsideEntry());
  ASSERT_EQ(first.size(), 16u + 6u) << first;
  for (std::size_t i = 0; i < 16; ++i) EXPECT_TRUE(std::isalnum(uint8_t(first[i]))) << first;
  EXPECT_EQ(first.substr(16), "-1.TMP");
  EXPECT_NE(Utf8FromText(job.AsideEntry()).substr(0, 16), first.substr(0, 16));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"in.txt"});
}

}  // namespace
