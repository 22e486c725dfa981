// The settings file: the value rule, the file-name rule and, on Windows, the
// real profile file.
#include "platform/INIToolz.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "base/Utf8.h"
#include "platform/SystemFacts.h"

#ifdef _WIN32
#include "platform/WinApi_win.h"
#endif

namespace {

struct ValueCase {
  const char16_t* Text;
  std::optional<int32_t> Expected;
};

TEST(SettingsTest, ParsesDecimalAndHexadecimalValuesInThe32BitRange) {
  const ValueCase cases[] = {
      {u"3", 3},
      {u"-1", -1},
      {u"+4", 4},
      {u"007", 7},
      {u"0", 0},
      {u"2147483647", INT32_MAX},
      {u"-2147483648", INT32_MIN},
      {u"00000000000000000000001", 1},
      {u"0x4", 4},
      {u"0X1F", 31},
      {u"0xffffFFF", 0x0FFFFFFF},
      {u"$10", 16},
      {u"-$10", -16},
      {u"$7FFFFFFF", INT32_MAX},
      {u"-$80000000", INT32_MIN},
      {u"2147483648", std::nullopt},
      {u"-2147483649", std::nullopt},
      {u"99999999999", std::nullopt},
      {u"$80000000", std::nullopt},
      {u"$FFFFFFFF", std::nullopt},
      {u"", std::nullopt},
      {u"abc", std::nullopt},
      {u"12a", std::nullopt},
      {u"1.5", std::nullopt},
      {u"-", std::nullopt},
      {u"+", std::nullopt},
      {u"$", std::nullopt},
      {u"0x", std::nullopt},     // too short to count as hexadecimal
      {u"-0x10", std::nullopt},  // only a leading "0x" is hexadecimal
      {u"$G", std::nullopt},
      {u"$-1", std::nullopt},
      {u"--1", std::nullopt},
      {u" 2", std::nullopt},
      {u"2 ", std::nullopt},
      {u"\u0663", std::nullopt},  // ARABIC-INDIC DIGIT THREE is no decimal digit here
      {u"\uFF13", std::nullopt},  // FULLWIDTH DIGIT THREE
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(Utf8FromText(c.Text));
    EXPECT_EQ(ParseSettingValue(c.Text), c.Expected);
  }
}

TEST(SettingsTest, FileNameReplacesTheExtensionOfTheFileNamePart) {
  const struct {
    const char16_t* Executable;
    const char16_t* Settings;
  } cases[] = {
      {u"C:\\Tools\\app.exe", u"C:\\Tools\\app.INI"},
      {u"C:\\Tools\\APP.EXE", u"C:\\Tools\\APP.INI"},
      {u"C:\\my.dir\\app", u"C:\\my.dir\\app.INI"},
      {u"C:\\Tools\\app.v2.exe", u"C:\\Tools\\app.v2.INI"},
      {u"C:\\Program Files\\Seal Wright\\Sealwright.exe",
       u"C:\\Program Files\\Seal Wright\\Sealwright.INI"},
      {u"\\\\server\\share.x\\tool", u"\\\\server\\share.x\\tool.INI"},
      {u"/opt/my.dir/app", u"/opt/my.dir/app.INI"},
      {u"app.exe", u"app.INI"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8FromText(c.Executable));
    EXPECT_EQ(SettingsFileName(c.Executable), c.Settings);
  }
}

TEST(SettingsTest, UserFileLiesInAFolderOfItsOwnBelowApplicationData) {
  EXPECT_EQ(UserSettingsFileName(u"C:\\Users\\Ann\\AppData\\Roaming"),
            u"C:\\Users\\Ann\\AppData\\Roaming\\Sealwright\\Sealwright.INI");
  EXPECT_EQ(UserSettingsFileName(u"D:\\"), u"D:\\Sealwright\\Sealwright.INI");
  EXPECT_EQ(UserSettingsFileName(u""), u"");
}

// Which file is read at start and which is written at the end, from whether
// the file beside the program can be written and whether the user's exists.
TEST(SettingsTest, TheFileBesideTheProgramWinsWhileItCanBeWritten) {
  const TText beside = u"C:\\Program Files\\Sealwright\\Sealwright.INI";
  const TText user = u"C:\\Users\\Ann\\AppData\\Roaming\\Sealwright\\Sealwright.INI";
  const struct {
    bool BesideWritable;
    const TText* User;
    bool UserExists;
    const TText* ReadFrom;
    const TText* WriteTo;
  } cases[] = {
      // Portable use: the user's file, even when there is one, plays no part.
      {true, &user, false, &beside, &beside},
      {true, &user, true, &beside, &beside},
      // A program folder the user cannot write: the user's file once it exists;
      // before that the file beside the program gives the starting value.
      {false, &user, true, &user, &user},
      {false, &user, false, &beside, &user},
      // No user's folder known: as before, beside the program.
      {false, nullptr, false, &beside, &beside},
  };
  const TText none;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.BesideWritable) + std::to_string(c.User != nullptr) +
                 std::to_string(c.UserExists));
    const TSettingsFiles chosen =
        ChooseSettingsFiles(beside, c.BesideWritable, c.User ? *c.User : none, c.UserExists);
    EXPECT_EQ(chosen.ReadFrom, *c.ReadFrom);
    EXPECT_EQ(chosen.WriteTo, *c.WriteTo);
  }
}

#ifdef _WIN32

namespace fs = std::filesystem;

// A settings file of its own in the system's temporary folder; removed afterwards.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    path_ = fs::temp_directory_path() /
            ("sealwright-settings-" + std::to_string(random() % 1000000000u) + ".INI");
    file_ = path_.u16string();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }

  void WriteFile(const std::string& content) {
    std::ofstream out(path_, std::ios::binary);
    out << content;
  }
  std::string ReadFile() {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path path_;
  TText file_;
};

TEST_F(SettingsFileTest, MissingFileGivesTheDefaultAndWritingCreatesIt) {
  EXPECT_EQ(ReadSetting(u"Main", u"Encryption", 1, file_), 1);
  WriteSetting(u"Main", u"Encryption", 1, file_);
  const std::string content = ReadFile();
  EXPECT_NE(content.find("[Main]"), std::string::npos) << content;
  EXPECT_NE(content.find("Encryption=1"), std::string::npos) << content;
}

TEST_F(SettingsFileTest, WrittenValuesReadBackAndOtherEntriesStay) {
  WriteFile("[Other]\r\nName=kept\r\n[Main]\r\nColour=blue\r\n");
  WriteSetting(u"Main", u"Encryption", 4, file_);
  EXPECT_EQ(ReadSetting(u"Main", u"Encryption", 1, file_), 4);
  WriteSetting(u"Main", u"Encryption", -7, file_);
  EXPECT_EQ(ReadSetting(u"Main", u"Encryption", 1, file_), -7);
  const std::string content = ReadFile();
  EXPECT_NE(content.find("Name=kept"), std::string::npos) << content;
  EXPECT_NE(content.find("Colour=blue"), std::string::npos) << content;
  EXPECT_NE(content.find("Encryption=-7"), std::string::npos) << content;
}

TEST_F(SettingsFileTest, HandWrittenValuesFollowTheValueRule) {
  WriteFile(
      "[Main]\r\nHex=0x1F\r\nDollar=$3\r\nWord=fast\r\nSpaced=  2  \r\nEmpty=\r\n"
      "Huge=99999999999\r\n");
  EXPECT_EQ(ReadSetting(u"Main", u"Hex", 1, file_), 31);
  EXPECT_EQ(ReadSetting(u"Main", u"Dollar", 1, file_), 3);
  EXPECT_EQ(ReadSetting(u"Main", u"Word", 1, file_), 1);
  EXPECT_EQ(ReadSetting(u"Main", u"Spaced", 1, file_), 2);  // the profile functions drop blanks
  EXPECT_EQ(ReadSetting(u"Main", u"Empty", 1, file_), 1);
  EXPECT_EQ(ReadSetting(u"Main", u"Huge", 1, file_), 1);
  EXPECT_EQ(ReadSetting(u"Main", u"Missing", 1, file_), 1);
  EXPECT_EQ(ReadSetting(u"Elsewhere", u"Hex", 1, file_), 1);
}

TEST_F(SettingsFileTest, AValueTooLongForTheBufferGivesTheDefault) {
  WriteFile("[Main]\r\nEncryption=" + std::string(300, '0') + "3\r\n");
  EXPECT_EQ(ReadSetting(u"Main", u"Encryption", 1, file_), 1);
}

// The probe answers for the file without leaving a trace: a missing file is
// not left behind, an existing one keeps its bytes.
TEST_F(SettingsFileTest, WritableProbeLeavesNoTrace) {
  EXPECT_TRUE(CanWriteSettingsFile(file_));
  EXPECT_FALSE(fs::exists(path_));
  WriteFile("[Main]\r\nEncryption=3\r\n");
  EXPECT_TRUE(CanWriteSettingsFile(file_));
  EXPECT_EQ(ReadFile(), "[Main]\r\nEncryption=3\r\n");
}

TEST_F(SettingsFileTest, AFolderOfThatNameOrAMissingFolderIsNotWritable) {
  fs::create_directory(path_);
  EXPECT_FALSE(CanWriteSettingsFile(file_));
  EXPECT_FALSE(CanWriteSettingsFile((path_ / "missing" / "Sealwright.INI").u16string()));
  fs::remove(path_);
}

TEST(SettingsDefaultFileTest, AnEmptyNameMeansTheFileBesideTheExecutable) {
  const TText name = SettingsFileName(SystemFacts().ExecutablePath());
  const fs::path beside(name);
  const bool existed = fs::exists(beside);
  WriteSetting(u"SettingsTest", u"Value", 42);
  EXPECT_TRUE(fs::exists(beside));
  EXPECT_EQ(ReadSetting(u"SettingsTest", u"Value", 0), 42);
  EXPECT_EQ(ReadSetting(u"SettingsTest", u"Value", 0, name), 42);
  if (existed) {
    WritePrivateProfileStringW(L"SettingsTest", nullptr, nullptr,
                               reinterpret_cast<const wchar_t*>(name.c_str()));
  } else {
    std::error_code ignored;
    fs::remove(beside, ignored);
  }
}

#endif  // _WIN32

}  // namespace
