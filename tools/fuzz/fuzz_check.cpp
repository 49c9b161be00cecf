/*
 * Runs one input through RunRunner in memory and holds the result to the rules for its kind. The
 * first line becomes the argument words and the rest the script stream; both outputs are captured
 * and file writes are discarded. A result without Arguments is judged as a refusal, one without an
 * Outcome as an answer to --help or --version, and the others as a run. Each check returns the
 * first broken rule as text, or an empty string. CheckState reads the global State the run leaves
 * behind, so it has to come before another run starts.
 */
#include "fuzz/fuzz_check.h"

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <string_view>
#include <vector>

#include "runner/runner.h"
#include "services/exit_codes.h"
#include "state/game_state.h"

namespace {

// On Linux a write to this device fails with ENOSPC. Keeping that failure lets an input reach the
// failed-write case in CheckRun.
constexpr std::string_view UnwritablePath = "/dev/full";

// Nothing reaches the disk; the one path every machine has full fails as it would.
bool DiscardOutput(const std::string& path, const std::vector<std::uint8_t>&) {
  if (path != UnwritablePath) return true;
  errno = ENOSPC;
  return false;
}

// A word of the command line, where the two characters \n stand for a line break (which a
// shell passes on as any other character).
std::string Word(std::string_view text) {
  std::string word;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // With one character left, compare sees only that one, so a backslash at the end is copied as
    // it is.
    if (text.compare(i, 2, "\\n") == 0) {
      word += '\n';
      // Steps over the n, while the loop's own step passes the backslash: the four characters a\nb
      // become three.
      ++i;
    } else {
      word += text[i];
    }
  }
  return word;
}

std::vector<std::string> CommandLine(std::string_view line) {
  std::vector<std::string> words;
  for (std::size_t start = 0; start <= line.size();) {
    // Without a further space the word runs to the end of the line, and start then lands one past
    // the size, which ends the loop.
    const std::size_t space = std::min(line.find(' ', start), line.size());
    // Neighbouring spaces make no empty words: "a  b" gives a, b and the final "-".
    if (space > start) words.push_back(Word(line.substr(start, space - start)));
    start = space + 1;
  }
  words.emplace_back("-");
  return words;
}

std::string CheckRefusal(const RunnerResult& result, const std::string& out,
                         const std::string& err) {
  if (result.Status != RefusedExitCode)
    return "a refusal ended with " + std::to_string(result.Status);
  if (!out.empty()) return "a refusal wrote to standard output";
  const std::string prefix = "orvan-headless: ";
  const std::string usage = std::string(RunnerUsage) + "\n";
  // The size is compared before the subtraction, which would otherwise wrap around for a short
  // text.
  if (err.compare(0, prefix.size(), prefix) != 0 || err.size() < usage.size() ||
      err.compare(err.size() - usage.size(), usage.size(), usage) != 0)
    return "a refusal's message is not 'orvan-headless: MESSAGE' and the usage: " + err;
  const std::string message = err.substr(prefix.size(), err.size() - prefix.size() - usage.size());
  // The first control character has to be the last character: "bad key\n" passes, "bad\nkey\n"
  // does not. Taking each byte as unsigned keeps UTF-8 bytes from 0x80 up from looking negative
  // and so below 0x20.
  const auto control = std::find_if(message.begin(), message.end(),
                                    [](unsigned char c) { return c < 0x20 || c == 0x7F; });
  // The minimum of two characters rejects a message that is nothing but its line break.
  if (message.size() < 2 || control != message.end() - 1)
    return "a refusal's message is not one line of printable text: " + err;
  return {};
}

// --help and --version: their text on standard output, nothing else, and nothing run.
std::string CheckAnswer(const RunnerResult& result, const std::string& out,
                        const std::string& err) {
  if (result.Status != QuitExitCode)
    return "--help or --version ended with " + std::to_string(result.Status);
  if (out.empty() || !err.empty()) return "--help or --version printed '" + out + "' '" + err + "'";
  return {};
}

// How late a run may stop: past the last key the program can only finish a game, which
// paints a new pixel or loses a worm every tick of at most 255 ms.
std::int64_t LatestEndMs(const HeadlessOptions& options) {
  // A time limit given in the options replaces the estimate below.
  if (options.UntilMs) return *options.UntilMs;
  const std::int64_t lastKeyMs = options.Keys.empty() ? 0 : options.Keys.back().AtMs;
  // A 320 x 200 screen allows 64000 ticks, or 16320000 ms, plus one tick for each player. The cast
  // comes first so that the whole product is worked out in 64 bits.
  return lastKeyMs + (static_cast<std::int64_t>(options.Width) * options.Height + MaxPlayers) * 255;
}

std::string CheckState(const FrameBuffer& screen) {
  if (State.PlayerCount < 1 || State.PlayerCount > MaxPlayers)
    return "PlayerCount " + std::to_string(State.PlayerCount);
  if (State.TickDelay < 1) return "TickDelay 0";
  for (int player = 1; player <= MaxPlayers; ++player) {
    // The position, colour and heading of a dead player are not held to any rule.
    if (!State.Alive[player]) continue;
    const std::string who = "living player " + std::to_string(player);
    if (State.X[player] < 0 || State.X[player] >= screen.Width || State.Y[player] < 0 ||
        State.Y[player] >= screen.Height)
      return who + " at " + std::to_string(State.X[player]) + "," + std::to_string(State.Y[player]);
    if (State.Colour[player] < 1 || State.Colour[player] > 15)
      return who + " in colour " + std::to_string(State.Colour[player]);
    // The eight keypad directions; 5, the key in the middle, is no heading. A bad one is reported
    // by its character code, so '5' shows as 53.
    if (std::string_view("12346789").find(State.Direction[player]) == std::string_view::npos)
      return who + " heading " + std::to_string(State.Direction[player]);
  }
  // A pixel may be 0, unlike the colour of a living player, which starts at 1.
  if (std::any_of(screen.Pixels.begin(), screen.Pixels.end(),
                  [](std::uint8_t p) { return p > 15; }))
    return "a screen index above 15";
  return {};
}

// Needs both Arguments and Outcome, which it dereferences untested; CheckOneInput calls it only
// after testing for both.
std::string CheckRun(const RunnerResult& result, const std::string& out, const std::string& err) {
  const HeadlessOptions& options = result.Arguments->Options;
  const RunOutcome& outcome = *result.Outcome;
  const bool ended = outcome.How == RunOutcome::End::ProgramEnded;
  // A recording cut off stops at its last key, never later, and says so.
  const bool cutOff = result.CutOffMs.has_value();
  const std::int64_t lastKeyMs = options.Keys.empty() ? 0 : options.Keys.back().AtMs;
  // With the last key at 500 ms, the run's end and the reported cut must both be 500; with no
  // keys, both must be 0.
  if (cutOff && (ended || outcome.TimeMs != lastKeyMs || *result.CutOffMs != lastKeyMs))
    return "a cut recording stopped at " + std::to_string(outcome.TimeMs) + " ms";
  const std::string lastLine = cutOff ? DescribeCutOff(outcome.TimeMs) : DescribeOutcome(outcome);
  if (out != lastLine + "\n") return "standard output is not the last line: " + out;
  if (ended && outcome.ExitCode != QuitExitCode && outcome.ExitCode != NoGraphicsExitCode &&
      outcome.ExitCode != CtrlBreakExitCode)
    return "exit code " + std::to_string(outcome.ExitCode);
  // A failed write is recognised only by these words in the error text, so rewording that message
  // changes which status is expected below.
  const bool failedWrite = err.find("cannot write") != std::string::npos;
  // The order matters: a failed write outranks the program's own exit code, which outranks a cut.
  // A run that merely reached its stopping point expects 0.
  if (result.Status != (failedWrite ? RefusedExitCode
                        : ended     ? outcome.ExitCode
                        : cutOff    ? CutOffExitCode
                                    : 0))
    return "status " + std::to_string(result.Status) + " after " + out + err;
  if (outcome.TimeMs < 0 || outcome.TimeMs > LatestEndMs(options))
    return "the run stopped at " + std::to_string(outcome.TimeMs) + " ms";

  const FrameBuffer& screen = outcome.Screen;
  // When graphics were made to fail, neither the screen nor State is examined; the rules on
  // output, status and time above still apply.
  if (options.FailGraphics) return {};
  if (screen.Width != options.Width || screen.Height != options.Height ||
      screen.Pixels.size() != static_cast<std::size_t>(screen.Width) * screen.Height)
    return "the screen is not " + std::to_string(options.Width) + "x" +
           std::to_string(options.Height);
  return CheckState(screen);
}

}  // namespace

InputCheck CheckOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t firstLineEnd = std::min(input.find('\n'), input.size());
  // Without a line break the script is empty: for "ab" the end is 2, and 3 is brought back to 2,
  // since substr past the size throws.
  std::istringstream script(std::string(input.substr(std::min(firstLineEnd + 1, size))));
  std::ostringstream out;
  std::ostringstream err;
  const RunnerStreams io{script, out, err, DiscardOutput};
  const RunnerResult result = RunRunner(CommandLine(input.substr(0, firstLineEnd)), io);
  // The one result marked as refused, which lets a caller tell refused inputs from those that were
  // answered or run.
  if (!result.Arguments) return {true, CheckRefusal(result, out.str(), err.str())};
  if (!result.Outcome) return {false, CheckAnswer(result, out.str(), err.str())};
  return {false, CheckRun(result, out.str(), err.str())};
}
