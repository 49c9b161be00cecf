#pragma once
// A program's command line as a table of options: one reader and one --help layout for every
// program, so the same fault reads the same in each.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Why an argument was refused, without the program's name; nothing when it was taken.
using Problem = std::optional<std::string>;

// One option: how it is written (and its short form, if any), the name of its value (none for
// a switch), what it does, and how the program takes it. Apply is given the option's name as
// written in the table, so its messages need not repeat it.
struct Option {
  std::string_view Name;       // "--scale"
  std::string_view Short;      // "-h", or empty
  std::string_view ValueName;  // "N"; empty for a switch
  std::string_view Help;
  std::function<Problem(std::string_view name, std::string_view value)> Apply;
};

// Takes an argument that is not an option (a file to read, say).
using TakePositional = std::function<Problem(std::string_view argument)>;

// Reads `arguments` in order: `NAME VALUE` and `NAME=VALUE`, by the long or the short name, a
// switch never with a value. An argument not starting with '-', and '-' alone (standard input
// by convention), goes to `positional`; with none, it is refused. Returns the first problem.
Problem ReadOptions(std::span<const Option> table, std::span<const std::string_view> arguments,
                    const TakePositional& positional = nullptr);

// The table as --help lists it, one line an option: "  -h, --help          print this help".
std::string OptionsHelp(std::span<const Option> table);

// "NAME takes WANTED, not 'VALUE'": how every program refuses a value it cannot use.
std::string ValueRefused(std::string_view name, std::string_view wanted, std::string_view value);

// A file name into `path`, refused when empty: a file with no name cannot be read or written.
Problem TakeFileName(std::string& path, std::string_view name, std::string_view value);
