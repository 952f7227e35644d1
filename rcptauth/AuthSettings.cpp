/*
 * Finds an INI file in the settings folder and reads it into a map of sections, each a map of keys
 * to values. Section and key names are lowered both when stored and when looked up, which makes
 * matching independent of case. Loading never reports an error: a file that cannot be found or
 * opened leaves the map empty, and lookups then give the caller's default.
 */
#include "AuthSettings.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rcptauth {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view trim(std::string_view s) {
  const char* ws = " \t\r\n";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

}  // namespace

std::string defaultSettingsFolder() {
  // A variable that is set but empty counts as unset, here and for the next one.
  if (const char* d = std::getenv("RCPTAUTH_CONF_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/rcptauth";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.config/rcptauth";
}

IniFile IniFile::load(const std::string& folder, std::string_view name) {
  IniFile ini;
  std::string path;
  if (DIR* dir = opendir(folder.c_str())) {
    const std::string want = lower(name);
    // If several names differ only in case, the first one the directory listing returns is used.
    while (const dirent* e = readdir(dir)) {
      if (lower(e->d_name) == want) {
        path = folder + "/" + e->d_name;
        break;
      }
    }
    closedir(dir);
  }
  if (path.empty()) return ini;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ini;
  std::ostringstream text;
  text << in.rdbuf();
  ini.parse(text.str());
  return ini;
}

void IniFile::parse(std::string_view text) {
  std::string section;
  bool inSection = false;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    auto eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    const std::string_view line = trim(text.substr(pos, eol - pos));
    pos = eol + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const auto close = line.find(']');
      // In "[User Info]" the bracket is at 10, so 9 characters are taken and stored as "user
      // info". Without a closing bracket the rest of the line is the name.
      section = lower(trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1)));
      inSection = true;
      // A repeated section adds to the existing one.
      m_sections.try_emplace(section);
      continue;
    }
    // Entries before the first section header are ignored.
    if (!inSection) continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view value = trim(line.substr(eq + 1));
    // Strips one matching pair of quotes after trimming, so blanks inside the quotes survive. A
    // lone quote is kept.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // try_emplace leaves an existing key alone, so the first entry wins.
    m_sections[section].try_emplace(lower(trim(line.substr(0, eq))), value);
  }
}

// A key that is present with an empty value gives the empty text, not def.
std::string IniFile::get(std::string_view section, std::string_view key, std::string_view def) const {
  const auto s = m_sections.find(lower(section));
  if (s == m_sections.end()) return std::string(def);
  const auto k = s->second.find(lower(key));
  return k == s->second.end() ? std::string(def) : k->second;
}

}  // namespace rcptauth
