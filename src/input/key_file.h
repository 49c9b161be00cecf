#pragma once
// Players' own keys: a plain-text file of bindings, one a line, "ACTION KEY" ('#' starts a
// comment). KEY names a key's place as the browser's KeyboardEvent.code does ("KeyW",
// "Numpad8", "ArrowUp"); ACTION is one of the game's actions (KeyActionNames). A bound key
// types its action's game key instead of its own; every other key types what it always types,
// so an action left unbound keeps its default key. Remapped keys type the game's own codes,
// so a recording replays with the defaults.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/backend.h"

class KeyBindings {
 public:
  // What the key at `usage` (its USB usage, as SDL's scan codes number them) types instead of
  // its own character; none when it is not bound.
  std::optional<PcKey> Typed(std::uint16_t usage) const;
  bool Empty() const { return ByUsage.empty(); }

  std::map<std::uint16_t, PcKey> ByUsage;
};

// Every action a key file may bind, in the order --help and the docs list them.
std::vector<std::string> KeyActionNames();

// The bindings in `text`, or none with `error` saying why on which line ("line 3: ...").
std::optional<KeyBindings> ParseKeyFile(std::string_view text, std::string& error);

// The bindings in the file at `path`, or none with one line in `error` naming the file and the
// line. A file that is not there is refused unless `mayBeMissing`, when it binds nothing.
std::optional<KeyBindings> ReadKeyFile(const std::string& path, bool mayBeMissing,
                                       std::string& error);

// The user's configuration file `name` of the game: $XDG_CONFIG_HOME/orvan/NAME, else
// $HOME/.config/orvan/NAME; empty when neither is set (null or empty counts as unset).
std::string ConfigFilePath(const char* xdgConfigHome, const char* home, std::string_view name);

// Where the players' own key file lives unless told otherwise: $XDG_CONFIG_HOME/orvan/keys,
// else $HOME/.config/orvan/keys; empty when neither is set (null or empty counts as unset).
std::string DefaultKeyFilePath(const char* xdgConfigHome, const char* home);
