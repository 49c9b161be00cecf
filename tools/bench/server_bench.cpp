// orvan-server-bench: rooms of three members on one orvan-server, each member relaying its
// messages to the other two as a machine in play at the default speed does: 11 a second of 90
// bytes (what tools/bench/online_bench.sh measures a machine to send in play), or with
// --every-tick one a tick (33 a second) of 17 bytes, as machines sent before they kept quiet
// with nothing new to say. Each member sends at moments of its own, as machines over a network
// do: a phase drawn at random and each message up to half its interval early or late around it
// (--in-step: all on one even grid, as the benchmark once did, which shares more of the server's
// writes and so costs it less).
//
//   orvan-server-bench [--quick] [--rooms N] [--seconds S] [--every-tick] [--in-step]
//                      [--sleeping-clients] [--server EXE] [--processes P] [--cpus K]
//
// Starts orvan-server on a free port, seats every room's three members, lets them play for S
// seconds (default 1,000 rooms for 10 s; --quick: 100 rooms for 2 s) and prints the messages a
// second in and out, the server's CPU (share of one core, its one thread), its memory per room
// and the relay's latency from send to receipt (median, 99th percentile, maximum). The server
// runs on one CPU of its own and the clients on the others, so its CPU is its own. Where there are
// CPUs enough the clients' threads poll rather than sleep: on loopback the server's write also
// wakes the receiver's thread, a cost that across a network falls on the receiver's machine, not
// the server's (--sleeping-clients measures with it). --server runs another build of the server,
// to compare two. --processes P puts HAProxy (the shipped configuration, plain HTTP; --tls: its
// TLS address, with a certificate made here) in front of P named processes, as a site runs them;
// --cpus K gives the server's side (the processes and HAProxy together, whose CPU counts with
// theirs) the last K CPUs instead of one. Report-only: no verdict; the figures depend on the
// machine and on the load beside it (tools/bench/site_bench.sh compares 1 and 4 processes).
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "haproxy_front.h"
#include "room_client/room_stream.h"
#include "rooms/room_messages.h"
#include "server_process.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Clock = std::chrono::steady_clock;

// How often a member sends and how much.
struct Cadence {
  std::chrono::microseconds Every;
  std::size_t Bytes;
};
constexpr Cadence InPlay{std::chrono::microseconds(1'000'000 / 11), 90};
constexpr Cadence EveryTick{std::chrono::milliseconds(30), 17};
// The message: [T][time sent][padding].
constexpr std::size_t StampBytes = 1 + sizeof(std::int64_t);
constexpr int ClientThreads = 4;
// The clients poll only where this many CPUs are left to them: polling takes a CPU a thread.
constexpr int PollingCpus = 2 * ClientThreads;
constexpr auto SeatingWait = std::chrono::seconds(120);
constexpr std::chrono::milliseconds HandshakeWait{60'000};
// Hosts come one after another this far apart, as members reach a site, not all in one
// instant: a burst of thousands of TLS handshakes overflows HAProxy's queue of connections.
constexpr std::chrono::microseconds HostSpacing{500};
// Latencies kept per member: the first this many messages it receives.
constexpr std::size_t LatencySamplesPerMember = 2000;
// How far a member's message may be from its own grid, as a share of its interval either way.
constexpr double MessageJitter = 0.5;
// The members' moments are drawn the same in every run, so two runs differ only by the server.
constexpr unsigned MomentsSeed = 1;
// The processes' names behind HAProxy: the first characters of the room codes' alphabet.
constexpr std::string_view ProcessNames = "ABCDEFGH";
constexpr int MostProcesses = static_cast<int>(ProcessNames.size());

struct Figures {
  std::mutex Lock;
  std::vector<double> LatencyMs;
  std::atomic<long> Sent{0}, Received{0}, Seated{0}, Failed{0};
  std::atomic<bool> Playing{false};
};

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// When a member sends: its phase, then each message a cadence's interval after the last one's
// moment on its own grid, moved by up to `Jitter` of an interval either way.
struct Moments {
  Clock::duration Phase{};
  double Jitter = 0;  // 0: exactly on the grid
  unsigned Seed = 0;
};

class Member : public std::enable_shared_from_this<Member> {
 public:
  Member(asio::io_context& io, Figures& figures, std::uint16_t port, bool secure, Cadence cadence,
         Moments moments)
      : socket_(RoomStream::Make(io, secure, "127.0.0.1")),
        timer_(io),
        figures_(figures),
        port_(port),
        cadence_(cadence),
        moments_(moments),
        random_(moments.Seed) {}

  // Connects and asks once `after` has passed; `seated` runs with the welcome's room code.
  void StartAfter(Clock::duration after, RoomRequest request,
                  std::function<void(const std::string&)> seated) {
    timer_.expires_after(after);
    timer_.async_wait([self = shared_from_this(), request = std::move(request),
                       seated = std::move(seated)](beast::error_code error) mutable {
      if (!error) self->Start(std::move(request), std::move(seated));
    });
  }

  // Connects and asks; `seated` runs with the welcome's room code.
  void Start(RoomRequest request, std::function<void(const std::string&)> seated) {
    request_ = std::move(request);
    seated_ = std::move(seated);
    asio::ip::tcp::endpoint server(asio::ip::make_address("127.0.0.1"), port_);
    // Each member from a loopback address of its own, as members come from machines of their
    // own: the server lets one address hold only a few connections.
    static std::atomic<unsigned> members{0};
    const unsigned n = members++;
    const auto from = asio::ip::make_address_v4("127.1." + std::to_string(n / 250 % 250) + "." +
                                                std::to_string(n % 250 + 1));
    beast::error_code failed;
    auto& tcp = socket_->Tcp().socket();
    tcp.open(asio::ip::tcp::v4(), failed);
    if (!failed) tcp.bind({from, 0}, failed);
    if (failed) return Fail();
    socket_->Tcp().async_connect(server, [self = shared_from_this()](beast::error_code error) {
      if (error) return self->Fail();
      beast::error_code ignored;
      self->socket_->Tcp().socket().set_option(asio::ip::tcp::no_delay(true), ignored);
      // A join names its room in the address, so a balancer routes it to the room's process.
      std::string target = "/rooms";
      if (!self->request_.Room.empty()) target += "?room=" + self->request_.Room;
      self->socket_->Handshake("127.0.0.1:" + std::to_string(self->port_), target, HandshakeWait,
                               [self](beast::error_code error) {
                                 if (error) return self->Fail();
                                 self->request_text_ = PrintRoomRequest(self->request_);
                                 self->socket_->Text(true);
                                 self->socket_->Write(asio::buffer(self->request_text_),
                                                      [self](beast::error_code error, std::size_t) {
                                                        if (error) return self->Fail();
                                                        self->socket_->Text(false);
                                                        self->Read();
                                                      });
                               });
    });
  }

  std::vector<double> Latencies;

 private:
  void Fail() { ++figures_.Failed; }

  void Read() {
    socket_->Read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      if (error) return;
      self->OnMessage();
      self->buffer_.consume(self->buffer_.size());
      self->Read();
    });
  }

  void OnMessage() {
    std::string message = beast::buffers_to_string(buffer_.data());
    if (socket_->GotText()) {
      auto notice = ParseRoomNotice(message);
      if (notice && notice->Op == NoticeOp::Welcome) {
        ++figures_.Seated;
        seated_(notice->Room);
        seated_ = nullptr;  // it holds the room's other members
        grid_ = Clock::now() + moments_.Phase;
        Next();
      } else if (notice && notice->Op == NoticeOp::Refused) {
        Fail();
      }
      return;
    }
    std::int64_t sent = 0;
    if (message.size() < 2 + sizeof sent || !figures_.Playing) return;
    std::memcpy(&sent, message.data() + 2, sizeof sent);
    ++figures_.Received;
    if (Latencies.size() < LatencySamplesPerMember) Latencies.push_back((NowNs() - sent) / 1e6);
  }

  // A message every so often, as a game's packet of keys, confirmations and acknowledgements.
  void Send() {
    if (!writing_) {
      std::int64_t now = NowNs();
      out_ = std::string("T") + std::string(std::max(cadence_.Bytes, StampBytes) - 1, '\0');
      std::memcpy(out_.data() + 1, &now, sizeof now);
      writing_ = true;
      socket_->Write(asio::buffer(out_),
                     [self = shared_from_this()](beast::error_code error, std::size_t) {
                       self->writing_ = false;
                       if (!error && self->figures_.Playing) ++self->figures_.Sent;
                     });
    }
    grid_ += cadence_.Every;
    Next();
  }

  void Next() {
    std::uniform_real_distribution<double> off(-moments_.Jitter, moments_.Jitter);
    timer_.expires_at(grid_ +
                      std::chrono::duration_cast<Clock::duration>(cadence_.Every * off(random_)));
    timer_.async_wait([self = shared_from_this()](beast::error_code error) {
      if (!error) self->Send();
    });
  }

  std::unique_ptr<RoomStream> socket_;
  asio::steady_timer timer_;
  beast::flat_buffer buffer_;
  Figures& figures_;
  std::uint16_t port_;
  Cadence cadence_;
  Moments moments_;
  std::mt19937 random_;
  Clock::time_point grid_;  // the moment of the member's next message, before its jitter
  RoomRequest request_;
  std::string request_text_;
  std::function<void(const std::string&)> seated_;
  std::string out_;
  bool writing_ = false;
};

// Puts the server side's threads on the last `count` CPUs this process may use and keeps the
// benchmark's own threads off them, so the clients' cost is not counted as the server's; the
// first CPU they took, or -1 when there are not more than `count`.
int PinServers(const std::vector<pid_t>& servers, int count) {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) <= count) {
    return -1;
  }
  cpu_set_t theirs;
  CPU_ZERO(&theirs);
  int first = -1;
  for (int cpu = CPU_SETSIZE - 1, taken = 0; cpu >= 0 && taken < count; --cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    CPU_SET(cpu, &theirs);
    CPU_CLR(cpu, &allowed);
    first = cpu;
    ++taken;
  }
  for (pid_t server : servers) {
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(server) + "/task", error)) {
      sched_setaffinity(std::atoi(task.path().filename().c_str()), sizeof theirs, &theirs);
    }
  }
  sched_setaffinity(0, sizeof allowed, &allowed);
  return first;
}

int CpusLeft() {
  cpu_set_t allowed;
  return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}

// CPU seconds the process has used so far, from /proc.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double Percentile(std::vector<double>& values, double share) {
  if (values.empty()) return 0;
  std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(share * values.size()));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
  return values[at];
}

bool ReadNumber(std::string_view text, int& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0;
}

}  // namespace

int main(int argc, char** argv) {
  int rooms = 1000, seconds = 10, processes = 0, cpus = 1;
  bool tls = false;
  bool sleeping = false, inStep = false;
  Cadence cadence = InPlay;
  std::string program = ORVAN_SERVER_EXE;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--quick") {
      rooms = 100;
      seconds = 2;
    } else if (argument == "--rooms" && i + 1 < argc && ReadNumber(argv[i + 1], rooms)) {
      ++i;
    } else if (argument == "--seconds" && i + 1 < argc && ReadNumber(argv[i + 1], seconds)) {
      ++i;
    } else if (argument == "--every-tick") {
      cadence = EveryTick;
    } else if (argument == "--in-step") {
      inStep = true;
    } else if (argument == "--sleeping-clients") {
      sleeping = true;
    } else if (argument == "--server" && i + 1 < argc) {
      program = argv[++i];
    } else if (argument == "--processes" && i + 1 < argc && ReadNumber(argv[i + 1], processes) &&
               processes <= MostProcesses) {
      ++i;
    } else if (argument == "--cpus" && i + 1 < argc && ReadNumber(argv[i + 1], cpus)) {
      ++i;
    } else if (argument == "--tls") {
      tls = true;
    } else {
      std::fprintf(stderr,
                   "usage: orvan-server-bench [--quick] [--rooms N] [--seconds S] "
                   "[--every-tick] [--in-step] [--sleeping-clients] [--server EXE] "
                   "[--processes P [--tls]] [--cpus K]\n");
      return 2;
    }
  }
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  auto site =
      std::filesystem::temp_directory_path() / ("orvan-server-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(site);
  std::vector<std::unique_ptr<ServerProcess>> servers;
  std::vector<std::pair<char, std::uint16_t>> named;
  for (int n = 0; n < std::max(processes, 1); ++n) {
    std::vector<std::string> arguments{"--site", site.string()};
    const char name = ProcessNames[n];
    if (processes > 0) arguments.insert(arguments.end(), {"--name", std::string(1, name)});
    servers.push_back(std::make_unique<ServerProcess>(program, arguments));
    if (servers.back()->Port() == 0) {
      std::fprintf(stderr, "orvan-server-bench: orvan-server did not start\n");
      return 1;
    }
    named.emplace_back(name, servers.back()->Port());
  }
  std::unique_ptr<HaproxyFront> front;
  if (processes > 0) {
    std::string certificate;
    if (tls) {
      // The members trust the authority the certificate is made by, as a test's do.
      const std::string make = std::string("bash ") + ORVAN_SITE_CERTIFICATE + " " + site.string() +
                               " 127.0.0.1 >/dev/null 2>&1";
      if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "orvan-server-bench: no certificate (%s)\n", make.c_str());
        return 1;
      }
      certificate = (site / "site.pem").string();
      setenv(CaFileVariable, (site / "ca.crt").c_str(), 1);
    }
    front = std::make_unique<HaproxyFront>(ORVAN_HAPROXY_CFG, named, cpus, certificate, site);
    if (front->Port() == 0) {
      std::fprintf(stderr, "orvan-server-bench: %s\n", front->Problem().c_str());
      return 1;
    }
  }
  std::vector<pid_t> serverSide;
  for (const auto& server : servers) serverSide.push_back(server->Pid());
  if (front) serverSide.push_back(front->Pid());
  const std::uint16_t port = front ? front->Port() : servers.front()->Port();
  auto residentKiB = [&servers] {
    long sum = 0;
    for (const auto& server : servers) sum += server->ResidentKiB();
    return sum;
  };
  auto cpuSeconds = [&serverSide] {
    double sum = 0;
    for (pid_t pid : serverSide) sum += CpuSeconds(pid);
    return sum;
  };
  long idleKiB = residentKiB();
  int serverCpu = PinServers(serverSide, cpus);
  bool polling = !sleeping && CpusLeft() >= PollingCpus;

  Figures figures;
  std::vector<std::unique_ptr<asio::io_context>> ios;
  for (int t = 0; t < ClientThreads; ++t) ios.push_back(std::make_unique<asio::io_context>(1));
  std::vector<std::shared_ptr<Member>> members;
  const int count = rooms * 3;
  std::mt19937 phases(MomentsSeed);
  std::uniform_int_distribution<Clock::rep> phase(0, Clock::duration(cadence.Every).count() - 1);
  for (int room = 0; room < rooms; ++room) {
    asio::io_context& io = *ios[static_cast<std::size_t>(room % ClientThreads)];
    std::array<std::shared_ptr<Member>, 3> seat;
    for (int m = 0; m < 3; ++m) {
      const int index = room * 3 + m;
      Moments moments{Clock::duration(phase(phases)), MessageJitter, MomentsSeed + 1u + index};
      if (inStep) moments = {cadence.Every * index / count, 0, 0};
      seat[static_cast<std::size_t>(m)] =
          std::make_shared<Member>(io, figures, port, tls && front, cadence, moments);
      members.push_back(seat[static_cast<std::size_t>(m)]);
    }
    // The guests ask once the host's welcome names the room.
    seat[0]->StartAfter(HostSpacing * room, {RoomOp::Host, {}}, [seat](const std::string& code) {
      seat[1]->Start({RoomOp::Join, code}, [](const std::string&) {});
      seat[2]->Start({RoomOp::Join, code}, [](const std::string&) {});
    });
  }
  std::vector<std::thread> threads;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
  for (auto& io : ios) {
    work.emplace_back(io->get_executor());
    threads.emplace_back([&io, polling] {
      if (!polling) {
        io->run();
        return;
      }
      while (!io->stopped()) io->poll();
    });
  }
  auto seatingEnd = Clock::now() + SeatingWait;
  while (figures.Seated < count && figures.Failed == 0 && Clock::now() < seatingEnd) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  bool seated = figures.Seated == count;
  double cpuBefore = cpuSeconds();
  const double frontBefore = front ? CpuSeconds(front->Pid()) : 0;
  auto start = Clock::now();
  long seatedKiB = residentKiB();
  figures.Playing = seated;
  if (seated) std::this_thread::sleep_for(std::chrono::seconds(seconds));
  figures.Playing = false;
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  double cpu = cpuSeconds() - cpuBefore;
  const double frontCpu = front ? CpuSeconds(front->Pid()) - frontBefore : 0;
  for (auto& io : ios) io->stop();
  for (auto& thread : threads) thread.join();

  std::vector<double> latencies;
  for (auto& member : members) {
    latencies.insert(latencies.end(), member->Latencies.begin(), member->Latencies.end());
  }
  members.clear();
  front.reset();
  servers.clear();
  std::filesystem::remove_all(site);
  if (!seated) {
    std::printf("server bench: only %ld of %d members seated (%ld failed)\n", figures.Seated.load(),
                count, figures.Failed.load());
    return 1;
  }
  double median = Percentile(latencies, 0.5), p99 = Percentile(latencies, 0.99);
  double most = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
  std::printf(
      "server bench: %d rooms of 3, each member %.1f messages/s of %zu B, %.1f s: %.0f "
      "messages/s in, %.0f out; server CPU %.1f%% of one core%s; memory %.1f KiB a room; relay "
      "latency median %.2f ms, p99 %.2f ms, max %.2f ms; members %s; %s on %s, clients %s\n",
      rooms, 1e6 / static_cast<double>(cadence.Every.count()), cadence.Bytes, elapsed,
      figures.Sent / elapsed, figures.Received / elapsed, 100 * cpu / elapsed,
      processes > 0
          ? (" (HAProxy " + std::to_string(std::lround(100 * frontCpu / elapsed)) + "%)").c_str()
          : "",
      static_cast<double>(seatedKiB - idleKiB) / rooms, median, p99, most,
      inStep ? "in step" : "at moments of their own",
      processes > 0 ? ("HAProxy" + std::string(tls ? " (TLS)" : "") + " and " +
                       std::to_string(processes) + " processes")
                          .c_str()
                    : "server",
      serverCpu < 0 ? "the only CPUs, beside the clients"
                    : ("CPUs " + std::to_string(serverCpu) + "-" +
                       std::to_string(serverCpu + cpus - 1) + ", the clients on the others")
                          .c_str(),
      polling ? "polling" : "sleeping");
  return 0;
}
