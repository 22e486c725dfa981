// The extended-length form Windows needs for paths of 260 characters and more.
#include <gtest/gtest.h>

#include "base/Utf8.h"
#include "platform/LongPath.h"

namespace {

// A drive path of exactly `length` characters: "C:\" and one long name.
TText DrivePathOf(std::size_t length) {
  TText path = u"C:\\";
  // The prefix "C:\" takes three characters, so 260 gives 257 letters; a length below 3 would wrap
  // the unsigned subtraction.
  path.append(length - 3, u'a');
  return path;
}

TEST(LongPath, ShortPathsRelativePathsAndSystemFormsStayAsTheyAre) {
  // The 300-letter tails put these well past the limit, so what keeps them unchanged is their
  // form, not their length. 259 is the longest drive path left alone.
  const TText kept[] = {
      u"",
      u"C:\\Data\\report.docx",
      u"C:/Data/../report.docx",  // short: the system resolves it itself
      DrivePathOf(259),
      u"relative\\" + TText(300, u'r'),
      u"C:" + TText(300, u'd'),  // drive-relative
      u"\\" + TText(300, u'r'),  // root-relative
      u"\\\\?\\C:\\" + TText(300, u'x'),
      u"\\\\?\\UNC\\server\\share\\" + TText(300, u'x'),
      u"\\\\.\\pipe\\" + TText(300, u'p'),
  };
  for (const TText& path : kept)
    EXPECT_EQ(Utf8FromText(ExtendedLengthPath(path)), Utf8FromText(path));
}

// Windows doesn't normalize a path behind the prefix, so slashes, dots and doubled separators must
// be resolved first; ".." stops at the drive root or the share.
TEST(LongPath, LongAbsolutePathsGetTheExtendedForm) {
  // With 250 letters the given length decides: "C:\..\..\" makes 9 + 250 + 6 = 265 and gets the
  // prefix, though it resolves to 259.
  const TText name(250, u'n');
  const struct {
    TText path, expected;
  } cases[] = {
      {DrivePathOf(260), u"\\\\?\\" + DrivePathOf(260)},
      {DrivePathOf(261), u"\\\\?\\" + DrivePathOf(261)},
      {u"c:/Data/" + name + u"/x.txt", u"\\\\?\\c:\\Data\\" + name + u"\\x.txt"},
      {u"C:\\Data\\.\\old\\..\\" + name + u"\\\\x.txt", u"\\\\?\\C:\\Data\\" + name + u"\\x.txt"},
      {u"C:\\..\\..\\" + name + u"\\x.txt", u"\\\\?\\C:\\" + name + u"\\x.txt"},
      {u"\\\\server\\share\\" + name + u"\\x.txt",
       u"\\\\?\\UNC\\server\\share\\" + name + u"\\x.txt"},
      {u"//server/share/../" + name + u"/x.txt",
       u"\\\\?\\UNC\\server\\share\\" + name + u"\\x.txt"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8FromText(ExtendedLengthPath(c.path)), Utf8FromText(c.expected));
}

}  // namespace
