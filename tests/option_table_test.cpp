// The command-line reader both programs share: how a table of options reads arguments, lays out
// --help and words each fault, and that the window and orvan-headless word a fault alike.
#include "options/option_table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "options/failed_outputs.h"
#include "options/online_options.h"
#include "programs/command_line.h"
#include "runner/arguments.h"

namespace {

// What a reading took, in order: "--name=value" for each option, "[argument]" for the rest.
struct Taken {
  // Options and other arguments go into the same list, so a test can check their order relative to
  // each other.
  std::vector<std::string> Steps;
};

// A table like a program's: a switch with a short form, an option with a value and one with a
// short form, and one whose value is checked.
std::vector<Option> TestTable(Taken& taken) {
  // The handlers hold a reference to taken, so it must outlive the table. The name they are given
  // is the long one even when the short form was typed: "-l" is recorded as "--loud=", with an
  // empty value because a switch has none.
  auto record = [&taken](std::string_view name, std::string_view value) -> Problem {
    taken.Steps.push_back(std::string(name) + "=" + std::string(value));
    return std::nullopt;
  };
  // Each row gives the long name, the short name or "", the word for the value, the help text and
  // the handler. An empty value word is what makes the option a switch.
  return {
      {"--loud", "-l", "", "make a noise", record},
      {"--out", "", "FILE", "write to FILE", record},
      {"--count", "-c", "N", "count N times", record},
      {"--even", "", "N", "an even number",
       [&taken](std::string_view name, std::string_view value) -> Problem {
         // The length is tested first, so value[0] is not read from an empty value. "4" gives 4 %
         // 2 == 0 and is taken, "3" leaves 1 and is refused, and "3\n" is refused for its two
         // characters.
         if (value.size() != 1 || (value[0] - '0') % 2 != 0) {
           return ValueRefused(name, "an even number", value);
         }
         // Reached only by an accepted value, so a refused one adds no step; StepsBefore in the
         // fault cases counts on this.
         taken.Steps.push_back(std::string(name) + "=" + std::string(value));
         return std::nullopt;
       }},
  };
}

// The brackets keep empty arguments and inner spaces visible in a failure message: {"--out", ""}
// becomes " [--out] []".
std::string Joined(const std::vector<std::string_view>& arguments) {
  std::string text;
  for (const std::string_view argument : arguments) text += " [" + std::string(argument) + "]";
  return text;
}

}  // namespace

TEST(OptionTable, ReadsEachFormOfAnOptionAndTheOtherArgumentsInOrder) {
  struct Case {
    std::vector<std::string_view> Arguments;
    std::vector<std::string> Steps;
  };
  // A joined value starts after the first '=', so "--out=x=y" yields "x=y". An empty value still
  // counts as given, whether written "--out=" or as a separate empty argument. A lone "-" is an
  // ordinary argument, and a repeated option is handed over each time.
  const Case cases[] = {
      {{}, {}},
      {{"--loud"}, {"--loud="}},
      {{"-l"}, {"--loud="}},
      {{"--out", "a.txt"}, {"--out=a.txt"}},
      {{"--out=a.txt"}, {"--out=a.txt"}},
      {{"--out="}, {"--out="}},
      {{"--out", ""}, {"--out="}},
      {{"--out=x=y"}, {"--out=x=y"}},
      {{"-c", "3"}, {"--count=3"}},
      {{"-c=3"}, {"--count=3"}},
      // A value is the next argument whatever it looks like.
      {{"--out", "--loud"}, {"--out=--loud"}},
      {{"--out", "-"}, {"--out=-"}},
      {{"one", "--loud", "-", "two"}, {"[one]", "--loud=", "[-]", "[two]"}},
      {{"--count", "1", "--count=2", "-l", "--even", "4"},
       {"--count=1", "--count=2", "--loud=", "--even=4"}},
  };
  for (const Case& c : cases) {
    Taken taken;
    const Problem problem =
        ReadOptions(TestTable(taken), c.Arguments, [&taken](std::string_view argument) -> Problem {
          taken.Steps.push_back("[" + std::string(argument) + "]");
          return std::nullopt;
        });
    EXPECT_EQ(problem, std::nullopt) << Joined(c.Arguments);
    EXPECT_EQ(taken.Steps, c.Steps) << Joined(c.Arguments);
  }
}

TEST(OptionTable, RefusesAtTheFirstFaultWithTheWordsOfThatFault) {
  struct Case {
    std::vector<std::string_view> Arguments;
    // When false, ReadOptions gets a null callback, and then even a lone "-" is refused.
    bool TakesPositional;
    std::string Problem;
    std::size_t StepsBefore;  // what was taken before the fault
  };
  // Names must match in full: "--lou" is not completed and "-lc" is not split into two switches.
  // Faults in a known option use its long name, so "-c" without a value is reported as --count.
  // Where a line holds two faults, the one further left is reported: "-l --even 1 --quiet" stops
  // at the 1 after one step.
  const Case cases[] = {
      {{"--quiet"}, true, "unknown option '--quiet'", 0},
      {{"--quiet=1"}, true, "unknown option '--quiet=1'", 0},
      {{"--lou"}, true, "unknown option '--lou'", 0},
      {{"-x"}, true, "unknown option '-x'", 0},
      {{"-lc"}, true, "unknown option '-lc'", 0},
      {{"--"}, true, "unknown option '--'", 0},
      {{"--\x1b[2J"}, true, "unknown option '--\\x1B[2J'", 0},
      {{"--loud=yes"}, true, "--loud takes no value, not 'yes'", 0},
      {{"-l="}, true, "--loud takes no value, not ''", 0},
      {{"--out"}, true, "--out needs a value (FILE)", 0},
      {{"--loud", "-c"}, true, "--count needs a value (N)", 1},
      {{"--even", "3"}, true, "--even takes an even number, not '3'", 0},
      {{"--even=3\n"}, true, "--even takes an even number, not '3\\x0A'", 0},
      {{"stray"}, false, "unexpected argument 'stray'", 0},
      {{"-l", "-"}, false, "unexpected argument '-'", 1},
      {{"-l", "--even", "1", "--quiet"}, true, "--even takes an even number, not '1'", 1},
      {{"-l", "--quiet", "--even", "1"}, true, "unknown option '--quiet'", 1},
      {{"-l", "refuse me", "--quiet"}, true, "no 'refuse me'", 1},
  };
  for (const Case& c : cases) {
    Taken taken;
    // The type is spelled out because the conditional below has to join this with nullptr, which a
    // bare lambda would not allow.
    const TakePositional positional = [&taken](std::string_view argument) -> Problem {
      // A refusal by the callback must end the reading just as an option's fault does, so the
      // "--quiet" after it goes unreported.
      if (argument == "refuse me") return "no 'refuse me'";
      taken.Steps.push_back("[" + std::string(argument) + "]");
      return std::nullopt;
    };
    const Problem problem =
        ReadOptions(TestTable(taken), c.Arguments, c.TakesPositional ? positional : nullptr);
    // A line that is accepted by mistake compares as "(taken)", which makes the failure readable
    // and avoids reading an empty optional.
    EXPECT_EQ(problem.value_or("(taken)"), c.Problem) << Joined(c.Arguments);
    EXPECT_EQ(taken.Steps.size(), c.StepsBefore) << Joined(c.Arguments);
  }
}

TEST(OptionTable, HelpListsEveryOptionInOneColumn) {
  Taken taken;
  // Every text starts two spaces after the longest of the names, in column 23 at the least.
  EXPECT_EQ(OptionsHelp(TestTable(taken)),
            "  -l, --loud          make a noise\n"
            "      --out FILE      write to FILE\n"
            "  -c, --count N       count N times\n"
            "      --even N        an even number\n");
  // The handlers can be null because laying out the help does not call them. The longest name ends
  // after 6 + 20 = 26 characters, so with two spaces both texts start in column 29.
  const Option wide[] = {{"--a-long-switch-name", "", "", "one", nullptr},
                         {"--b", "-b", "", "two", nullptr}};
  EXPECT_EQ(OptionsHelp(wide),
            "      --a-long-switch-name  one\n"
            "  -b, --b                   two\n");
}

TEST(OptionTable, FileNamesMustNotBeEmpty) {
  // The starting value shows that a refused name leaves the target as it was. A name beginning
  // with a dash is accepted.
  std::string path = "before";
  EXPECT_EQ(TakeFileName(path, "--out", ""), "--out needs a file name, not ''");
  EXPECT_EQ(path, "before");
  EXPECT_EQ(TakeFileName(path, "--out", "-odd name"), std::nullopt);
  EXPECT_EQ(path, "-odd name");
}

TEST(FailedOutputs, AreSaidInOneLineNamingEach) {
  struct Case {
    std::vector<FailedOutput> Failed;
    std::string Line;
  };
  // Each entry is a name, already quoted if it is a file, and an errno value; 0 means no reason is
  // known and none is printed. A single failure puts its reason after a colon, several are counted
  // and carry theirs in parentheses.
  const Case cases[] = {
      {{{"'a.png'", ENOSPC}}, "cannot write 'a.png': No space left on device"},
      {{{StandardOutputName, EPIPE}}, "cannot write standard output: Broken pipe"},
      {{{StandardOutputName, 0}}, "cannot write standard output"},
      {{{"'a.png'", ENOSPC}, {"'b/c.json'", ENOENT}},
       "cannot write 2 outputs: 'a.png' (No space left on device), 'b/c.json' (No such file or "
       "directory)"},
      {{{"'a.png'", EACCES}, {"'a.pgm'", 0}, {StandardOutputName, EBADF}},
       "cannot write 3 outputs: 'a.png' (Permission denied), 'a.pgm', standard output (Bad file "
       "descriptor)"},
  };
  for (const Case& c : cases) EXPECT_EQ(CannotWrite(c.Failed), c.Line);
}

// The same faulty command line given to the window and to orvan-headless: the same words, each
// program framing them its own way (the window with its hint, the runner with its usage).
TEST(BothCommandLines, WordTheSameFaultAlike) {
  struct Case {
    std::vector<std::string_view> Window;  // the runner gets the same after a SCRIPT,
    std::vector<std::string_view> Runner;  // unless the fault needs an option of its own
    std::string Problem;                   // $ stands for the first argument's option name
  };
  // An empty Runner column means both programs get the same arguments. "-h=" has --help written
  // out in its message, since $ would give "-h". The "--help", "--colour" row requires that asking
  // for help does not hide a fault later in the line.
  const Case cases[] = {
      {{"--colour"}, {}, "unknown option '--colour'"},
      {{"--colour=red"}, {}, "unknown option '--colour=red'"},
      {{"-x"}, {}, "unknown option '-x'"},
      {{"--"}, {}, "unknown option '--'"},
      {{"--\x1b"}, {}, "unknown option '--\\x1B'"},
      {{"--help", "--colour"}, {}, "unknown option '--colour'"},
      {{"--help=yes"}, {}, "--help takes no value, not 'yes'"},
      {{"-h="}, {}, "--help takes no value, not ''"},
      {{"--version=1"}, {}, "--version takes no value, not '1'"},
      {{"--fullscreen=1"}, {"--fail-graphics=1"}, "$ takes no value, not '1'"},
      {{"--replay"}, {"--png"}, "$ needs a value (FILE)"},
      {{"--scale"}, {"--seed"}, "$ needs a value (N)"},
      {{"--record="}, {"--state="}, "$ needs a file name, not ''"},
      {{"--replay", ""}, {"--indices", ""}, "$ needs a file name, not ''"},
      {{"--input-delay", "soon"}, {}, "$ takes " + InputDelayRule + ", not 'soon'"},
      {{"--input-delay=1001"}, {}, "$ takes " + InputDelayRule + ", not '1001'"},
      {{"--input-delay=-5"}, {}, "$ takes " + InputDelayRule + ", not '-5'"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string_view>& runnerLine = c.Runner.empty() ? c.Window : c.Runner;
    // Puts the option's name in place of $, cut at '=' if there is one: "--record=" with "$ needs
    // a file name, not ''" gives "--record needs a file name, not ''". Without '=', find returns
    // npos and substr keeps the whole argument.
    auto named = [&c](std::string_view option) {
      std::string text = c.Problem;
      const auto at = text.find('$');
      if (at != std::string::npos) text.replace(at, 1, option.substr(0, option.find('=')));
      return text;
    };
    EXPECT_EQ(ParseCommandLine(c.Window).Error,
              "orvan: " + named(c.Window[0]) + "; try 'orvan --help'");
    // The script name comes first, so that the fault under test is the only one in the runner's
    // line.
    std::vector<std::string> args = {"script.txt"};
    args.insert(args.end(), runnerLine.begin(), runnerLine.end());
    std::string runner;
    // ParseArguments reports failure by returning false and leaves the bare words in runner,
    // without the prefix and hint that the window's Error carries.
    EXPECT_FALSE(ParseArguments(args, runner)) << Joined(runnerLine);
    EXPECT_EQ(runner, named(runnerLine[0]));
  }
}
