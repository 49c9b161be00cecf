/*
 * Reads a command line against a table of options and writes the help text from the same table.
 * Arguments are taken left to right, each going to its option's Apply or to the positional
 * handler, and the first problem ends the reading. An empty Problem means success throughout.
 */
#include "options/option_table.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "recording/shown_argument.h"

namespace {

// How wide --help's column of names is at least (after its indent); the longest name and two
// spaces widen it, so every option's text starts in one column.
constexpr std::size_t MinHelpColumn = 20;

// Messages are built by appending: GCC 12 at -O2 warns falsely (-Wrestrict) about a literal
// put in front of a string.
std::string Said(std::string_view start, std::string_view value) {
  std::string text(start);
  text += Shown(value);
  return text;
}

const Option* FindOption(std::span<const Option> table, std::string_view name) {
  for (const Option& option : table) {
    if (option.Name == name || (!option.Short.empty() && option.Short == name)) return &option;
  }
  return nullptr;
}

// A lone "-" counts as positional, but "-5" is looked up as an option.
bool IsOption(std::string_view argument) {
  return argument.starts_with('-') && argument != "-";
}

}  // namespace

Problem ReadOptions(std::span<const Option> table, std::span<const std::string_view> arguments,
                    const TakePositional& positional) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (!IsOption(argument)) {
      if (!positional) return Said("unexpected argument ", argument);
      if (Problem problem = positional(argument)) return problem;
      continue;
    }
    // Only the first '=' splits: "--name=a=b" gives the value "a=b". Without one, find returns
    // npos and substr keeps the whole argument.
    const std::size_t equals = argument.find('=');
    const Option* option = FindOption(table, argument.substr(0, equals));
    if (option == nullptr) return Said("unknown option ", argument);
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (option->ValueName.empty()) {
        std::string start(option->Name);
        start += " takes no value, not ";
        return Said(start, argument.substr(equals + 1));
      }
      value = argument.substr(equals + 1);
    } else if (!option->ValueName.empty()) {
      if (i + 1 == arguments.size()) {
        std::string text(option->Name);
        text += " needs a value (";
        text += option->ValueName;
        text += ")";
        return text;
      }
      // The next argument is the value even if it starts with a dash, and the step past it keeps
      // it from being read again.
      value = arguments[++i];
    }
    // Apply gets the long name even when the short one was typed. Options before a refused one
    // have already taken effect.
    if (Problem problem = option->Apply(option->Name, value)) return problem;
  }
  return std::nullopt;
}

std::string OptionsHelp(std::span<const Option> table) {
  std::vector<std::string> written;
  std::size_t column = MinHelpColumn;
  for (const Option& option : table) {
    // Four blanks stand in for a two-character short name with its comma and space, so the long
    // names line up.
    std::string names = option.Short.empty() ? "    " : std::string(option.Short) + ", ";
    names += option.Name;
    if (!option.ValueName.empty()) {
      names += ' ';
      names += option.ValueName;
    }
    column = std::max(column, names.size() + 2);
    written.push_back(std::move(names));
  }
  std::string text;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The column is at least two wider than the longest entry, so this pads and never cuts: a
    // 25-character entry makes it 27.
    written[i].resize(column, ' ');
    text += "  ";
    text += written[i];
    text += table[i].Help;
    text += '\n';
  }
  return text;
}

std::string ValueRefused(std::string_view name, std::string_view wanted, std::string_view value) {
  std::string start(name);
  start += " takes ";
  start += wanted;
  start += ", not ";
  return Said(start, value);
}

// On an empty value the path keeps what it held.
Problem TakeFileName(std::string& path, std::string_view name, std::string_view value) {
  if (value.empty()) {
    std::string text(name);
    text += " needs a file name, not ''";
    return text;
  }
  path = value;
  return std::nullopt;
}
