#pragma once
// The settings files qncashbill.ini and rcptauth.ini: where they lie and
// how they are read (Windows profile rules: sections and keys without
// regard to case, values trimmed, the first entry of a key counts). The
// library never writes them.

#include <map>
#include <string>
#include <string_view>

namespace rcptauth {

// $RCPTAUTH_CONF_DIR, else $XDG_CONFIG_HOME/rcptauth, else
// ~/.config/rcptauth.
std::string defaultSettingsFolder();

class IniFile {
 public:
  IniFile() = default;
  // Reads the file of this name in the folder, found without regard to
  // letter case. A missing or unreadable file reads as empty.
  static IniFile load(const std::string& folder, std::string_view name);

  // The value, or def when the section or key is missing.
  std::string get(std::string_view section, std::string_view key, std::string_view def) const;

  void parse(std::string_view text);

 private:
  std::map<std::string, std::map<std::string, std::string>> m_sections;
};

}  // namespace rcptauth
