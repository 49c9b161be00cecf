/*
 * Turns the command line into a ServerOptions, or into the text of what is wrong with it. One
 * table holds each option's name, help text and handler: ParseServerOptions reads the arguments
 * with it, and ServerUsage prints the help from it, so an option added there reaches both. A
 * handler checks its value and writes it through a reference to the options being filled, and
 * gives back a Problem when it refuses. What depends on two options is checked only after all the
 * arguments are read, so their order doesn't matter there.
 */
#include "server_options.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "options/option_table.h"
#include "recording/number.h"
#include "rooms/room_code.h"
#include "seat_tokens.h"

namespace {

// An hour in milliseconds, for both silence times; 1 << 20 MiB, which is 2^40 bytes once the
// handler has shifted it; and a day in seconds.
constexpr std::int64_t MaxSilenceMs = 3'600'000;
constexpr std::int64_t MaxQueuedMiB = 1 << 20;
constexpr std::int64_t MaxDrainSeconds = 86'400;

// A time of 0 to `max` units into `into`.
template <class Duration>
Problem TakeTime(Duration& into, std::int64_t max, std::string_view unit, std::string_view name,
                 std::string_view value) {
  // Parsed into a local, so a refused value leaves the option as it was. The count is taken in
  // Duration's own unit and `unit` is only text for the message: the two must agree, or a value in
  // seconds would be stored as something else.
  std::int64_t count = 0;
  if (!ParseDigitsInto(value, max, count)) {
    return ValueRefused(name, "a time from 0 to " + std::to_string(max) + " " + std::string(unit),
                        value);
  }
  into = Duration(count);
  return std::nullopt;
}

// "ADDR:PORT", "[ADDR6]:PORT" into its two parts; false when either is not one.
bool ParseAddressPort(std::string_view text, std::string& address, std::uint16_t& port) {
  // The last colon is the one before the port, since an IPv6 address has its own: "[::1]:9000"
  // splits into "[::1]" and "9000", and the brackets then come off to leave "::1".
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  // With an error code make_address reports a bad address instead of throwing. It reads numeric
  // addresses alone and looks up no names, so "localhost:9000" is refused.
  boost::system::error_code error;
  boost::asio::ip::make_address(std::string(host), error);
  if (error || !ParseDigitsInto(text.substr(colon + 1), 65535, port)) return false;
  address = host;
  return true;
}

// A secret this server shares (with a TURN server, with the site's other processes): the file's
// text, without the line's end.
Problem TakeSecretFile(std::string& secret, std::string_view name, std::string_view value) {
  std::ifstream file{std::string(value), std::ios::binary};
  secret.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // Catches a file that did not open: its stream has failed without being at its end. Reading
  // through the buffer's iterators sets no end mark on the stream, so a file read whole passes as
  // good.
  if (!file.eof() && !file) return ValueRefused(name, "a file this user may read", value);
  while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
  // Tested after the line ends are gone, so a file of nothing but newlines is refused too. Spaces
  // and tabs stay part of the secret.
  if (secret.empty()) return ValueRefused(name, "a file holding the secret", value);
  return std::nullopt;
}

// The handlers keep a reference to `options`, so the table must not be used after that object is
// gone. `answer` itself ends with this call, but the handlers it made hold their own copy of the
// action and refer to the same options.
std::vector<Option> OptionsFilling(ServerOptions& options) {
  auto answer = [&options](ServerOptions::Action action) {
    return [&options, action](std::string_view, std::string_view) -> Problem {
      options.Do = action;
      return std::nullopt;
    };
  };
  return {
      {"--port", "", "N",
       "the port to serve, 0 to 65535 (default 8000; 0: a free one, printed on the first line)",
       [&options](std::string_view name, std::string_view value) -> Problem {
         if (!ParseDigitsInto(value, 65535, options.Port)) {
           return ValueRefused(name, "a port from 0 to 65535", value);
         }
         return std::nullopt;
       }},
      {"--listen", "", "ADDR", "the address to listen on (default 127.0.0.1; :: for every one)",
       [&options](std::string_view name, std::string_view value) -> Problem {
         boost::system::error_code error;
         boost::asio::ip::make_address(std::string(value), error);
         if (error) return ValueRefused(name, "an IP address", value);
         options.Listen = value;
         return std::nullopt;
       }},
      {"--site", "", "DIR", "the page's folder to serve (default " ORVAN_SITE_DIR ")",
       [&options](std::string_view name, std::string_view value) {
         return TakeFileName(options.Site, name, value);
       }},
      {"--drop-silent-after", "", "MS",
       "tell the others that a seated member that sent nothing for MS ms (silent, or its "
       "connection broken) has left, and close its connection (default 3000; 0: never, and "
       "keep no seat)",
       [&options](std::string_view name, std::string_view value) {
         return TakeTime(options.DropSilentAfter, MaxSilenceMs, "milliseconds", name, value);
       }},
      {"--keep-seat-for", "", "MS",
       "keep a seat whose member was told gone (silent, its connection broken) for MS ms from "
       "its last message, for it to come back (default 30000; at most --drop-silent-after: "
       "given up then)",
       [&options](std::string_view name, std::string_view value) {
         return TakeTime(options.KeepSeatFor, MaxSilenceMs, "milliseconds", name, value);
       }},
      {"--no-udp", "", "", "no UDP paths beside the seats' WebSockets: the WebSocket alone",
       [&options](std::string_view, std::string_view) -> Problem {
         options.Udp = false;
         return std::nullopt;
       }},
      {"--queued-limit", "", "MIB",
       "close the members furthest behind once all members together have more than MIB MiB "
       "queued (default 256)",
       [&options](std::string_view name, std::string_view value) -> Problem {
         // Zero is within the parser's range, so it is refused apart. The count is widened to
         // size_t before the shift to bytes: 256 becomes 268435456.
         std::int64_t mib = 0;
         if (!ParseDigitsInto(value, MaxQueuedMiB, mib) || mib == 0) {
           return ValueRefused(name, "1 to " + std::to_string(MaxQueuedMiB) + " MiB", value);
         }
         options.QueuedLimit = static_cast<std::size_t>(mib) << 20;
         return std::nullopt;
       }},
      {"--host-names", "", "NAME,...",
       "the names clients reach the server by (a proxy's too), beside its IP addresses and "
       "localhost: a WebSocket upgrade for another host is refused",
       [&options](std::string_view name, std::string_view value) -> Problem {
         // A second --host-names replaces the first one's list, where a repeated --trusted-proxy
         // adds to it.
         options.HostNames.clear();
         // The bound is <= so that an empty piece at the end is still seen: for "a," the second
         // turn starts at 2, the text's size, finds nothing there and refuses the value. "a,b"
         // gives its pieces at 0 and 2, then stops with start at 4. An empty value is refused on
         // the first turn.
         for (std::size_t start = 0; start <= value.size();) {
           const std::size_t end = std::min(value.find(',', start), value.size());
           const std::string_view each = value.substr(start, end - start);
           // A name comes without port, scheme, path or brackets, and with no space after a comma.
           if (each.empty() || each.find_first_of(":/[] ") != std::string_view::npos) {
             return ValueRefused(name, "host names separated by commas", value);
           }
           options.HostNames.emplace_back(each);
           start = end + 1;
         }
         return std::nullopt;
       }},
      {"--trusted-proxy", "", "ADDR",
       "a proxy in front (HAProxy's address) whose X-Forwarded-For names the member its "
       "connections stand for, counted by the per-address limits instead; a request from it "
       "without one is refused (repeatable; default: none, the header is ignored)",
       [&options](std::string_view name, std::string_view value) -> Problem {
         boost::system::error_code error;
         const auto proxy = boost::asio::ip::make_address(std::string(value), error);
         if (error) return ValueRefused(name, "an IP address", value);
         // Kept as a parsed address and not as text, so different spellings of one IPv6 address
         // compare equal.
         options.TrustedProxies.push_back(proxy);
         return std::nullopt;
       }},
      {"--name", "", "X",
       "this server's name, one character of the room codes' alphabet, which every code it "
       "opens starts with (default: none)",
       [&options](std::string_view name, std::string_view value) -> Problem {
         // The size is tested first, so value[0] is there to look up.
         if (value.size() != 1 || RoomCodeAlphabet.find(value[0]) == std::string_view::npos) {
           return ValueRefused(name, "one of " + std::string(RoomCodeAlphabet), value);
         }
         options.Name = value[0];
         return std::nullopt;
       }},
      {"--drain-limit", "", "SECONDS",
       "on SIGTERM take no new rooms and stop once the open ones end, at most SECONDS later "
       "(default 0: stop at once; a second SIGTERM or SIGINT stops at once)",
       [&options](std::string_view name, std::string_view value) {
         return TakeTime(options.DrainLimit, MaxDrainSeconds, "seconds", name, value);
       }},
      {"--room-secret-file", "", "FILE",
       "make and check seat tokens with the secret in FILE (the same for every process of the "
       "site), so a room lost with its process comes back on one of its name (default: a "
       "secret of its own)",
       [&options](std::string_view name, std::string_view value) -> Problem {
         if (Problem problem = TakeSecretFile(options.RoomSecret, name, value)) return problem;
         // Counted without the line's end: 15 characters and a newline are 16 bytes on disk but
         // too short here. SeatTokens throws for a secret under the same minimum, so this turns
         // that case into a message about the option.
         if (options.RoomSecret.size() < SeatTokens::MinSecretBytes) {
           return ValueRefused(
               name, "a file of at least " + std::to_string(SeatTokens::MinSecretBytes) + " bytes",
               value);
         }
         return std::nullopt;
       }},
      {"--udp-endpoint", "", "HOST:PORT",
       "the UDP port of this process as members reach it, named in every welcome (default: "
       "members use the address they reached)",
       [&options](std::string_view name, std::string_view value) -> Problem {
         // The port is parsed only to check it; the whole text is what is stored. The host must
         // not be empty but is not examined further, so a name does as well as an address.
         const auto colon = value.rfind(':');
         std::uint16_t port = 0;
         if (colon == std::string_view::npos || colon == 0 || value.size() > 64 ||
             !ParseDigitsInto(value.substr(colon + 1), 65535, port)) {
           return ValueRefused(name, "a host and a port, HOST:PORT", value);
         }
         options.UdpEndpoint = value;
         return std::nullopt;
       }},
      {"--metrics-listen", "", "ADDR:PORT",
       "serve /metrics and /health on ADDR:PORT, apart from the players' port (default: none; "
       "[ADDR] for IPv6, port 0: a free one, printed on the second line)",
       [&options](std::string_view name, std::string_view value) -> Problem {
         if (!ParseAddressPort(value, options.MetricsAddress, options.MetricsPort)) {
           return ValueRefused(name, "an IP address and a port, ADDR:PORT", value);
         }
         return std::nullopt;
       }},
      {"--turn-url", "", "URL",
       "give seated pages time-limited credentials for this TURN server (turn:HOST:PORT), whose "
       "secret --turn-secret-file names (default: none, pages reach each other directly)",
       [&options](std::string_view name, std::string_view value) -> Problem {
         const bool turn = value.starts_with("turn:") || value.starts_with("turns:");
         // With no space, quote or backslash in it, the URL can stand between double quotes as it
         // is.
         if (!turn || value.find_first_of(" \"\\") != std::string_view::npos) {
           return ValueRefused(name, "a TURN server's URL, turn:HOST:PORT", value);
         }
         options.TurnUrl = value;
         return std::nullopt;
       }},
      {"--turn-secret-file", "", "FILE",
       "the file holding the secret the TURN server of --turn-url shares (its static-auth-secret)",
       [&options](std::string_view name, std::string_view value) {
         return TakeSecretFile(options.TurnSecret, name, value);
       }},
      {"--help", "-h", "", "print this help and exit", answer(ServerOptions::Action::ShowHelp)},
      {"--version", "", "", "print the version and exit",
       answer(ServerOptions::Action::ShowVersion)},
  };
}

}  // namespace

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args,
                                                std::string& error) {
  ServerOptions options;
  // Set before the arguments are read, so --site replaces it.
  options.Site = ORVAN_SITE_DIR;
  const std::vector<std::string_view> arguments(args.begin(), args.end());
  if (Problem problem = ReadOptions(OptionsFilling(options), arguments)) {
    error = *problem;
    return std::nullopt;
  }
  // Empty stands for not given: neither handler accepts a value that would leave its field empty.
  // So both empty or both filled passes, and one without the other is refused.
  if (options.TurnUrl.empty() != options.TurnSecret.empty()) {
    error = "--turn-url and --turn-secret-file go together";
    return std::nullopt;
  }
  return options;
}

std::string ServerUsage() {
  // Gives the table's handlers something to refer to while the help is put together; its values
  // are not read here.
  ServerOptions unused;
  std::string text =
      "usage: orvan-server [OPTION]...\n"
      "Serves the game's page and the rooms for online play (WebSocket at /rooms).\n\n";
  text += OptionsHelp(OptionsFilling(unused));
  return text;
}
