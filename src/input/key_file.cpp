/*
 * Reads lines of an action and a key into a map from a physical key's usage to the key the game
 * gets. ReadKeyFile checks the path and size and loads the bytes, ParseKeyFile walks the lines,
 * and ReadLine checks and stores one binding. The first bad line ends the reading: the caller gets
 * no bindings, and an error that gains the line number and then the path on its way up.
 * KeyActionNames takes its names from the same list the lines are checked against.
 */
#include "input/key_file.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "game/controls.h"
#include "game/game_end.h"
#include "input/physical_keys.h"
#include "input/typed_key.h"
#include "menu/main_menu.h"
#include "recording/line_fields.h"
#include "recording/shown_argument.h"
#include "state/game_state.h"

namespace {

// Far beyond every action bound on a line of its own with comments, and small enough to read.
constexpr std::size_t MaxKeyFileBytes = 64 * 1024;

struct Heading {
  const char* Name;
  char Digit;  // as on a numeric keypad
};

constexpr std::array<Heading, 8> Headings = {{
    {"up-left", '7'},
    {"up", '8'},
    {"up-right", '9'},
    {"left", '4'},
    {"right", '6'},
    {"down-left", '1'},
    {"down", '2'},
    {"down-right", '3'},
}};

struct Action {
  std::string Name;
  char Key;  // the game's key, as the game names it
};

// Built anew in each call from the game's own key lookups, so the actions follow the keys the game
// reads: 'player2-left' becomes SteeringKey(2, '4'), which is 'A'.
std::vector<Action> Actions() {
  std::vector<Action> actions;
  for (int player = 1; player <= MaxPlayers; ++player) {
    const std::string prefix = "player" + std::to_string(player) + "-";
    for (const Heading& heading : Headings) {
      actions.push_back({prefix + heading.Name, SteeringKey(player, heading.Digit)});
    }
    actions.push_back({prefix + "colour-up", ColourKey(player, +1)});
    actions.push_back({prefix + "colour-down", ColourKey(player, -1)});
  }
  actions.push_back({"menu-more-players", MorePlayersKey});
  actions.push_back({"menu-fewer-players", FewerPlayersKey});
  actions.push_back({"menu-faster", FasterKey});
  actions.push_back({"menu-slower", SlowerKey});
  actions.push_back({"menu-start", StartKey});
  actions.push_back({"menu-quit", QuitKey});
  actions.push_back({"escape", static_cast<char>(EscapeKey)});
  actions.push_back({"enter", static_cast<char>(EnterKey)});
  return actions;
}

std::optional<char> GameKeyOf(std::string_view name) {
  for (const Action& action : Actions()) {
    if (action.Name == name) return action.Key;
  }
  return std::nullopt;
}

// Why one line cannot be read, or empty when it binds `usage` to `key` (or is empty).
std::string ReadLine(std::string_view line, std::map<std::uint16_t, PcKey>& bindings,
                     std::map<std::uint16_t, std::size_t>& boundOn, std::size_t number) {
  const std::vector<std::string_view> fields = LineFields(line.substr(0, line.find('#')));
  if (fields.empty()) return "";
  if (fields.size() != 2) {
    return "expected an action and a key, as in 'player1-up KeyW'; found " +
           std::to_string(fields.size()) + " words";
  }
  const auto gameKey = GameKeyOf(fields[0]);
  if (!gameKey) return "unknown action " + Shown(fields[0]) + " (see 'orvan --help')";
  const auto usage = UsageOfCode(fields[1]);
  if (!usage) {
    return "unknown key " + Shown(fields[1]) +
           " (keys are named by their place, as in KeyW, Digit1, Numpad8, ArrowUp)";
  }
  // The test is on the physical key alone: several keys may share one action, but a key bound
  // twice is refused, even to the same action.
  if (const auto earlier = boundOn.find(*usage); earlier != boundOn.end()) {
    return Shown(fields[1]) + " is bound already on line " + std::to_string(earlier->second);
  }
  bindings[*usage] = TypedKey(*gameKey);
  boundOn[*usage] = number;
  return "";
}

}  // namespace

std::optional<PcKey> KeyBindings::Typed(std::uint16_t usage) const {
  const auto bound = ByUsage.find(usage);
  if (bound == ByUsage.end()) return std::nullopt;
  return bound->second;
}

std::vector<std::string> KeyActionNames() {
  std::vector<std::string> names;
  for (const Action& action : Actions()) names.push_back(action.Name);
  return names;
}

// Bindings come back only when every line is good; an empty text gives an empty set. `error` is
// written only on failure.
std::optional<KeyBindings> ParseKeyFile(std::string_view text, std::string& error) {
  KeyBindings bindings;
  std::map<std::uint16_t, std::size_t> boundOn;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string problem = ReadLine(text.substr(0, end), bindings.ByUsage, boundOn, number);
    if (!problem.empty()) {
      error = "line " + std::to_string(number) + ": " + problem;
      return std::nullopt;
    }
    // Removing more than is left is undefined, hence the min: for a last line of 5 characters
    // without a newline, end + 1 is 6 and 5 are removed.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return bindings;
}

std::optional<KeyBindings> ReadKeyFile(const std::string& path, bool mayBeMissing,
                                       std::string& error) {
  std::error_code status;
  // Given an error_code, status does not throw. A missing file that is required goes on to the
  // open below, whose failure gives the reason.
  const auto type = std::filesystem::status(path, status).type();
  if (type == std::filesystem::file_type::not_found && mayBeMissing) return KeyBindings{};
  // A named pipe would hold the program for ever, a directory holds no lines.
  if (type != std::filesystem::file_type::not_found &&
      type != std::filesystem::file_type::regular) {
    error = Shown(path) + ": not a regular file";
    return std::nullopt;
  }
  // Cleared so that the message below does not report an earlier call's error.
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = Shown(path) + ": cannot be read (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  // One byte over the limit is asked for, so that a file too long is told from one of exactly
  // 65536 bytes.
  std::string text(MaxKeyFileBytes + 1, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets eof and fail, which is the normal case here; only bad
  // means a read error.
  if (file.bad()) {
    error = Shown(path) + ": cannot be read";
    return std::nullopt;
  }
  text.resize(static_cast<std::size_t>(file.gcount()));
  if (text.size() > MaxKeyFileBytes) {
    error = Shown(path) + ": longer than " + std::to_string(MaxKeyFileBytes) + " bytes";
    return std::nullopt;
  }
  std::string problem;
  auto bindings = ParseKeyFile(text, problem);
  if (!bindings) error = Shown(path) + ": key file " + problem;
  return bindings;
}

std::string ConfigFilePath(const char* xdgConfigHome, const char* home, std::string_view name) {
  // A variable set but empty counts as unset and falls through to the next choice; with neither,
  // the path is empty.
  if (xdgConfigHome != nullptr && *xdgConfigHome != '\0') {
    return std::string(xdgConfigHome) + "/orvan/" + std::string(name);
  }
  if (home != nullptr && *home != '\0') {
    return std::string(home) + "/.config/orvan/" + std::string(name);
  }
  return "";
}

std::string DefaultKeyFilePath(const char* xdgConfigHome, const char* home) {
  return ConfigFilePath(xdgConfigHome, home, "keys");
}
