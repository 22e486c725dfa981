#include "app/ShellIntegration.h"

#include "platform/Language.h"

namespace {

// Where the command lives, below HKEY_CURRENT_USER (and, for an older
// installation, below HKEY_LOCAL_MACHINE):
//
//   Software\Classes
//     *                  every file type
//       shell
//         SWRT           (default) REG_SZ "&Sealwright..." or "&Förseglaren..."
//                        MultiSelectModel REG_SZ "Player"
//           command      (default) REG_SZ "<exe path>" "%1"   (both in double quotes)
const TText kVerbKey = u"Software\\Classes\\*\\shell\\SWRT";
const TText kCommandKey = kVerbKey + u"\\command";

// Explorer puts the clicked file's path in place of %1; the quotes keep paths
// with blanks in one argument each.
TText CommandLine(const TText& executablePath) {
  return u"\"" + executablePath + u"\" \"%1\"";
}

// Explorer hides a classic verb from a selection of more than 15 files unless
// the verb says that it takes any number; it still starts one process per
// file, and these hand their files to the first (Handover.h).
const TText kMultiSelectValue = u"MultiSelectModel";
const TText kMultiSelectModel = u"Player";

TShellIntegrationResult Success(const TText& swedish, const TText& english) {
  return {true, PickText(swedish, english)};
}

TShellIntegrationResult Failure(const TText& swedish, const TText& english) {
  return {false, PickText(swedish, english)};
}

}  // namespace

TShellIntegrationResult AddShellIntegration(TRegistry& registry, const TText& executablePath) {
  if (executablePath.empty()) {
    return Failure(
        u"Integreringen med Windows kunde inte läggas till/uppdateras: programmets egen sökväg "
        u"är okänd.",
        u"Integration with Windows could not be added/updated: the program's own path is "
        u"unknown.");
  }
  const TRegistryRoot user = TRegistryRoot::CurrentUser;
  const bool existed = registry.KeyExists(user, kVerbKey);
  // The command goes first: a caption never stands in the menu without it.
  const bool written =
      registry.CreateKey(user, kCommandKey) &&
      registry.SetString(user, kCommandKey, u"", CommandLine(executablePath)) &&
      registry.SetString(user, kVerbKey, kMultiSelectValue, kMultiSelectModel) &&
      registry.SetString(user, kVerbKey, u"", PickText(u"&Förseglaren...", u"&Sealwright..."));
  if (written) {
    return Success(u"Integreringen med Windows har lagts till/uppdaterats.",
                   u"Integration with Windows has been added/updated.");
  }
  // A new entry that could not be completed is taken away again, so the error
  // below holds. If that fails too, what stays has no caption of its own and
  // still starts the program. An entry that existed before is kept.
  if (!existed) (void)registry.DeleteTree(user, kVerbKey);
  return Failure(
      u"Integreringen med Windows kunde inte läggas till/uppdateras: registernyckeln "
      u"HKEY_CURRENT_USER\\Software\\Classes\\*\\shell\\SWRT kunde inte skrivas.",
      u"Integration with Windows could not be added/updated: the registry key "
      u"HKEY_CURRENT_USER\\Software\\Classes\\*\\shell\\SWRT could not be written.");
}

TShellIntegrationResult RemoveShellIntegration(TRegistry& registry) {
  if (!registry.DeleteTree(TRegistryRoot::CurrentUser, kVerbKey)) {
    return Failure(
        u"Integreringen med Windows kunde inte tas bort: registernyckeln "
        u"HKEY_CURRENT_USER\\Software\\Classes\\*\\shell\\SWRT kunde inte raderas.",
        u"Integration with Windows could not be removed: the registry key "
        u"HKEY_CURRENT_USER\\Software\\Classes\\*\\shell\\SWRT could not be deleted.");
  }
  // Older installations wrote through HKEY_CLASSES_ROOT, which lands in the
  // machine-wide classes; only an elevated program may delete those.
  const TRegistryRoot machine = TRegistryRoot::LocalMachine;
  if (registry.KeyExists(machine, kVerbKey) && !registry.DeleteTree(machine, kVerbKey)) {
    return Failure(
        u"Integreringen med Windows har tagits bort för ditt användarkonto, men en äldre "
        u"installation har lagt den för alla användare "
        u"(HKEY_LOCAL_MACHINE\\Software\\Classes\\*\\shell\\SWRT). Starta programmet som "
        u"administratör och ta bort integreringen igen för att ta bort även den.",
        u"Integration with Windows has been removed for your user account, but an older "
        u"installation added it for all users "
        u"(HKEY_LOCAL_MACHINE\\Software\\Classes\\*\\shell\\SWRT). To remove that too, start "
        u"the program as administrator and remove the integration again.");
  }
  return Success(u"Integreringen med Windows har tagits bort.",
                 u"Integration with Windows has been removed.");
}
