// /metrics after a scripted room, read by the Prometheus client library's parser
// (parse_metrics.py), and the refusals' log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "expected_notices.h"
#include "refusal_log.h"
#include "server_fixture.h"

namespace {

std::uint16_t PortOfUrl(const std::string& url) {
  const auto colon = url.rfind(':');
  return static_cast<std::uint16_t>(std::stoi(url.substr(colon + 1)));
}

// Each sample as the library's parser read it: "TYPE NAME{LABELS}" to its value. Empty, and
// `parsed` false, when the text does not parse; `missing` when the library is not installed.
std::map<std::string, double> Parsed(const std::string& text, bool& parsed, bool& missing) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("orvan-metrics-" + std::to_string(getpid()) + ".txt");
  std::ofstream(file) << text;
  const std::string command =
      "/usr/bin/python3 " ORVAN_PARSE_METRICS " < " + file.string() + " 2>&1";
  std::map<std::string, double> samples;
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char chunk[4096];
  while (pipe && fgets(chunk, sizeof chunk, pipe)) out += chunk;
  const int status = pipe ? pclose(pipe) : -1;
  std::filesystem::remove(file);
  missing = WIFEXITED(status) && WEXITSTATUS(status) == 77;
  parsed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!parsed) {
    ADD_FAILURE_AT(__FILE__, __LINE__) << out;
    return samples;
  }
  // A label's value may hold spaces: the value is after the last one.
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const auto last = line.rfind(' ');
    if (last != std::string::npos) samples[line.substr(0, last)] = std::stod(line.substr(last + 1));
  }
  return samples;
}

class Metrics : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<ServerProcess>(
        ORVAN_SERVER_EXE,
        std::vector<std::string>{"--site", std::filesystem::temp_directory_path().string(),
                                 "--metrics-listen", "127.0.0.1:0"},
        1);
    ASSERT_NE(server_->Port(), 0) << "orvan-server did not start";
    ASSERT_EQ(server_->Lines().size(), 1u);
    metricsPort_ = PortOfUrl(server_->Lines()[0]);
  }

  // The samples /metrics gives now, parsed; the test skipped without the library.
  std::map<std::string, double> Scrape() {
    HttpAnswer answer = HttpGet(metricsPort_, "/metrics");
    EXPECT_EQ(answer.Status, 200);
    bool parsed = false, missing = false;
    auto samples = Parsed(answer.Body, parsed, missing);
    if (missing) skip_ = true;
    return samples;
  }

  std::unique_ptr<ServerProcess> server_;
  std::uint16_t metricsPort_ = 0;
  bool skip_ = false;
};

TEST_F(Metrics, ShowARoomOpenedPlayedAndEnded) {
  auto host = std::make_unique<TestClient>(server_->Port());
  auto welcome = host->Ask({RoomOp::Host, {}});
  ASSERT_TRUE(welcome && welcome->Op == NoticeOp::Welcome);
  auto guest = std::make_unique<TestClient>(server_->Port());
  ASSERT_TRUE(guest->Ask({RoomOp::Join, welcome->Room}));
  auto watcher = std::make_unique<TestClient>(server_->Port());
  ASSERT_TRUE(watcher->Ask({RoomOp::Watch, welcome->Room}));
  for (const char* wrong : {"AAAAAA", "BBBBBB"}) {
    TestClient guesser(server_->Port());
    EXPECT_EQ(guesser.Ask({RoomOp::Join, wrong}), Refused("no such room"));
  }
  // Two messages of 5 bytes from the host, each to the guest and the watcher; read, so both are
  // past the relay before the scrape.
  for (int each = 0; each < 2; ++each) ASSERT_TRUE(host->SendBinary("T1234"));
  for (TestClient* reader : {guest.get(), watcher.get()}) {
    int binary = 0;
    while (binary < 2) {
      auto message = reader->Read();
      ASSERT_TRUE(message);
      if (!message->Text) ++binary;
    }
  }
  auto during = Scrape();
  if (skip_) GTEST_SKIP() << "python3-prometheus-client is not installed";
  const std::map<std::string, double> playing{
      {"gauge orvan_rooms{}", 1},
      {"gauge orvan_members{}", 2},
      {"gauge orvan_watchers{}", 1},
      {"counter orvan_rooms_opened_total{}", 1},
      {"counter orvan_rooms_ended_total{}", 0},
      {"counter orvan_messages_received_total{}", 2},
      {"counter orvan_message_bytes_received_total{}", 10},
      {"counter orvan_messages_relayed_total{}", 4},
      {"counter orvan_message_bytes_relayed_total{}", 24},
      {"counter orvan_refusals_total{reason=\"no such room\"}", 2},
  };
  for (const auto& [sample, value] : playing) EXPECT_EQ(during[sample], value) << sample;
  // Each of the four copies timed from its message's read to its write, and the buckets count
  // up to all of them.
  EXPECT_EQ(during["histogram orvan_relay_seconds_count{}"], 4);
  EXPECT_EQ(during["histogram orvan_relay_seconds_bucket{le=\"+Inf\"}"], 4);
  EXPECT_GT(during["histogram orvan_relay_seconds_sum{}"], 0);
  // Cumulative: each bucket, by its bound, holds at least the one below it.
  const std::string bucket = "histogram orvan_relay_seconds_bucket{le=\"";
  std::vector<std::pair<double, double>> bounds;
  for (const auto& [sample, value] : during) {
    if (sample.starts_with(bucket))
      bounds.emplace_back(std::stod(sample.substr(bucket.size())), value);
  }
  std::sort(bounds.begin(), bounds.end());
  EXPECT_GT(bounds.size(), 10u);
  for (std::size_t each = 1; each < bounds.size(); ++each) {
    EXPECT_LE(bounds[each - 1].second, bounds[each].second) << bounds[each].first;
  }

  EXPECT_TRUE(watcher->Close());
  EXPECT_TRUE(guest->Close());
  EXPECT_TRUE(host->Close());
  // The server reads the closes in its own time: scrape until the room is gone.
  std::map<std::string, double> after;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    after = Scrape();
    if (after["counter orvan_rooms_ended_total{}"] == 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(after["counter orvan_rooms_ended_total{}"], 1);
  EXPECT_EQ(after["gauge orvan_rooms{}"], 0);
  EXPECT_EQ(after["gauge orvan_members{}"], 0);
  EXPECT_EQ(after["counter orvan_rooms_opened_total{}"], 1);
}

TEST_F(Metrics, HealthAndOtherPaths) {
  EXPECT_EQ(HttpGet(metricsPort_, "/health").Status, 200);
  EXPECT_EQ(HttpGet(metricsPort_, "/health").Body, "ok\n");
  EXPECT_EQ(HttpGet(metricsPort_, "/").Status, 404);
  EXPECT_EQ(HttpGet(metricsPort_, "/metrics/x").Status, 404);
}

// A reason is said at its first refusal, then at most once a second with the count since.
TEST(RefusalLog, SaysEachReasonAtMostOnceASecond) {
  std::ostringstream lines;
  RefusalLog log(&lines);
  const auto start = RefusalLog::Clock::time_point{} + std::chrono::hours(1);
  using std::chrono::milliseconds;
  struct Step {
    int AtMs;
    const char* Reason;
  };
  for (Step step :
       {Step{0, "no such room"}, Step{10, "no such room"}, Step{20, "room full"},
        Step{900, "no such room"}, Step{1000, "no such room"}, Step{1500, "no such room"}}) {
    log.Refused(step.Reason, start + milliseconds(step.AtMs));
  }
  EXPECT_EQ(lines.str(),
            "orvan-server: refused 1 member: no such room (1 since the start)\n"
            "orvan-server: refused 1 member: room full (1 since the start)\n"
            "orvan-server: refused 3 members: no such room (4 since the start)\n");
  EXPECT_EQ(log.Counts().at("no such room"), 5u);
  EXPECT_EQ(log.Counts().at("room full"), 1u);
}

}  // namespace
