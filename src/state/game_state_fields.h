#pragma once
// Every field of GameState, once, with its name. The digest machines compare, the state file
// and the comparison of two runs all walk this list, so a field added to GameState reaches
// each of them; the build refuses a GameState with a field the list lacks or names twice.
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <vector>

#include "state/game_state.h"

template <typename Member>
struct StateField {
  const char* Name;
  Member GameState::*Pointer;
};
// Spelt out for compilers without deduction for aggregates (the browser build's).
template <typename Member>
StateField(const char*, Member GameState::*) -> StateField<Member>;

inline constexpr auto GameStateFields = std::make_tuple(
    StateField{"PlayerCount", &GameState::PlayerCount},
    StateField{"TickDelay", &GameState::TickDelay}, StateField{"X", &GameState::X},
    StateField{"Y", &GameState::Y}, StateField{"Alive", &GameState::Alive},
    StateField{"Colour", &GameState::Colour}, StateField{"Direction", &GameState::Direction},
    StateField{"LastKey", &GameState::LastKey}, StateField{"MenuKey", &GameState::MenuKey},
    StateField{"ResultText", &GameState::ResultText},
    StateField{"GraphDriver", &GameState::GraphDriver},
    StateField{"GraphMode", &GameState::GraphMode});

// Calls visit(name, pointer to member) for each field, in the order GameState declares them.
template <typename Visit>
constexpr void ForEachStateField(Visit&& visit) {
  std::apply([&](const auto&... field) { (visit(field.Name, field.Pointer), ...); },
             GameStateFields);
}

// The names of the fields in which two states differ.
inline std::vector<const char*> DifferingFields(const GameState& a, const GameState& b) {
  std::vector<const char*> names;
  ForEachStateField([&](const char* name, auto member) {
    if (a.*member != b.*member) names.push_back(name);
  });
  return names;
}

namespace state_fields_check {

// Converts to the type of any field: GameState{AnyField{}, ...} compiles with at most as many
// initialisers as GameState has fields.
struct AnyField {
  template <typename T>
  operator T() const;  // NOLINT(google-explicit-constructor): it must convert implicitly
};

template <typename... Given>
consteval std::size_t FieldCount(Given... given) {
  if constexpr (requires { GameState{given..., AnyField{}}; }) {
    return FieldCount(given..., AnyField{});
  } else {
    return sizeof...(Given);
  }
}

template <typename A, typename B>
constexpr bool SameMember(A a, B b) {
  if constexpr (std::is_same_v<A, B>) {
    return a == b;
  } else {
    return false;
  }
}

// How many (listed, listed) pairs name the same member: the list's length when none is twice.
consteval std::size_t SameMemberPairs() {
  std::size_t pairs = 0;
  ForEachStateField([&](const char*, auto a) {
    ForEachStateField([&](const char*, auto b) { pairs += SameMember(a, b) ? 1 : 0; });
  });
  return pairs;
}

constexpr std::size_t Listed = std::tuple_size_v<decltype(GameStateFields)>;
static_assert(FieldCount() == Listed, "a field of GameState is missing from GameStateFields");
static_assert(SameMemberPairs() == Listed, "GameStateFields names a field twice");

}  // namespace state_fields_check
