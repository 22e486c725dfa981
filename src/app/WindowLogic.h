// Decisions of the main window that need no window: which command-line
// arguments name the files to open, which command button a file enables, and
// which cipher item a stored setting selects.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/Types.h"
#include "platform/FileSystem.h"

// The first argument that is not a language switch and names an existing file;
// empty when there is none. arguments excludes the program path.
TText CommandLineFile(const std::vector<TText>& arguments,
                      const std::function<bool(const TText&)>& fileExists);

// Every such argument, in their order, each file once.
std::vector<TText> CommandLineFiles(const std::vector<TText>& arguments,
                                    const std::function<bool(const TText&)>& fileExists);

// Appends the names that the list does not hold yet. Names are compared
// case-blind, as Windows compares them: one file is never worked on twice.
void AddFileNames(std::vector<TText>& list, const std::vector<TText>& names);

// The names an open dialog with multiple selection returns in its buffer:
// one file as its full name; several as the folder, then each name, each
// ended by a null character, and one more at the end.
std::vector<TText> OpenDialogNames(const TText& buffer);

enum class TCommandButton { None, Encrypt, Decrypt };

// Decrypt for an existing file that starts with the signature, Encrypt for any
// other existing file (a directory is none), None for an empty or unknown name.
TCommandButton ChooseCommandButton(TFileSystem& fs, const TText& fileName);

// The design-time item, AES 256-bit.
constexpr int DefaultCipherIndex = 1;

// A stored index outside the list falls back to the default, so a command
// never runs without one of the five items selected.
int CipherIndexFromSetting(int32_t stored);

// What the window says before it encrypts with a Blowfish item, in the
// interface language: its block operation reduces to XOR with one value per
// password, so the file is all but readable. Empty for the AES items.
TText WeakCipherWarning(int cipherIndex);

// Why the window runs none of its files: `work` is the temporary file that
// `input`, also in the list, would be worked in, and would be taken for what
// an earlier run left.
TText WorkFileClashText(const TText& work, const TText& input);

// "42 %": how the window and the overwrite pass show a percentage.
TText PercentText(int32_t percent);
