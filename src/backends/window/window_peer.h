#pragma once
// The window as a machine in a room: the online game runs on the program thread and shows its
// screen through the window's frame path; the keys typed in the window go to the room, not to
// the program's keyboard; a wait ends early when a key is typed or a message arrives.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backends/shared/restamped_screen.h"
#include "backends/window/frame_mailbox.h"
#include "backends/window/frame_pacing.h"
#include "backends/window/key_inbox.h"
#include "input/program_phase.h"
#include "online/network_stats.h"
#include "online/online_game.h"
#include "online/peer_device.h"
#include "recording/scripted_key.h"
#include "room_client/udp_room_link.h"

class WindowPeer final : public PeerDevice {
 public:
  // `frames` and `wake` as the window backend's; `link` is polled while a wait lasts; `place`
  // (the machine's place in the room) is what the window's title says after `title`, and its
  // line under the screen, while nothing is said.
  WindowPeer(FrameMailbox& frames, std::function<void()> wake, UdpRoomLink& link,
             const std::string& title, const std::string& place);

  // Program thread.
  bool OpenScreen(int& width, int& height) override;
  void CloseScreen() override {}
  void ShowFinalScreen(const FrameBuffer& screen) override;
  std::int64_t RealMicros() override;
  void Wait(std::int64_t untilMicros, const FrameBuffer& screen) override;
  std::vector<Typed> TakeTyped() override;
  void Tell(const std::optional<OnlineEvent>& event) override;
  void Say(const std::string& line);

  // Program thread: who is in the room, and a seat that has just arrived ("" for none).
  void Members(const std::string& members, const std::string& arrived);
  // Program thread: the game this machine plays, whose waits for a key the pads are told of and
  // whose network figures the line under the screen shows on demand.
  void Plays(OnlineGame* game) { Game = game; }
  // Window thread: the line under the screen shows the network figures, each second, instead of
  // the seats and the last message, or back.
  void ToggleStats();
  // Window thread: a key or Ctrl-Break typed in the window.
  void KeyTyped(const ScriptedKey& key);
  // Window thread: the window was closed. The game ends at its next wait, as a closed window
  // ends offline (no Ctrl-Break in the recording), and the room is left.
  void Leave() { Leaving = true; }
  bool Leaves(bool /*ownKeyEndsWait*/) override { return Leaving; }
  // Window thread: the screen the program is on, as of its latest wait.
  ProgramPhase Phase() const { return CurrentPhase; }
  // Window thread: the title, when it changed since the last call.
  std::optional<std::string> NewTitle();
  // Window thread: the line under the screen, when it changed since the last call.
  std::optional<std::string> NewStatus();
  void SetRefreshRate(std::int64_t intervalMicros) { IntervalMicros = intervalMicros; }

 private:
  // Hands `screen` to the window when it is due: false when it is not yet.
  bool Offer(const FrameBuffer& screen, bool blocking);
  // Program thread: new figures for the line when they are shown and a second has passed.
  void RefreshStats();

  FrameMailbox& Frames;
  std::function<void()> Wake;
  UdpRoomLink& Link;
  const std::string BaseTitle;
  const std::int64_t EpochMicros;
  FramePacer Pacer;
  RestampedScreen Handed;  // what the window was given last
  OnlineGame* Game = nullptr;
  std::atomic<std::int64_t> IntervalMicros;
  std::atomic<ProgramPhase> CurrentPhase{ProgramPhase::Menu};

  KeyInbox Inbox;
  std::atomic<bool> Leaving{false};
  std::mutex Lock;  // over the title and the line
  std::string Title;
  bool TitleChanged = true;
  const std::string Place;
  std::string MembersNow;
  std::string Said;
  bool StatusChanged = true;
  std::atomic<bool> StatsShown{false};
  std::string StatsText;                  // under Lock; "" until the first second is counted
  std::optional<NetworkStats> LastStats;  // program thread: the figures of the last refresh
};
