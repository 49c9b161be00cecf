#pragma once
// The program's side of the window: a real clock, waits that sleep, and the screen handed to
// the window thread at the wait points. The program never waits for the window.
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

#include "backends/window/frame_mailbox.h"
#include "backends/window/frame_pacing.h"
#include "backends/window/key_feed.h"
#include "backends/window/window.h"
#include "backends/window/window_peer.h"
#include "input/program_phase.h"
#include "services/backend.h"

class WindowBackend final : public Backend {
 public:
  // `frames` null: there is no window, so graphics cannot start. `wake` tells the window thread
  // that a frame waits in `frames`. `options` give the seed, the recorder and the replay.
  WindowBackend(FrameMailbox* frames, std::function<void()> wake,
                const WindowOptions& options = {});

  bool OpenScreen(int& width, int& height) override;
  void CloseScreen() override {}  // the window goes with the process
  std::int64_t NowMicros() override;
  void SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) override;
  void WaitForInput(const FrameBuffer& screen) override;
  void ShowFinalScreen(const FrameBuffer& screen) override;
  std::uint32_t TimeOfDaySeed() override;
  void AtTick(const FrameBuffer& screen) override;

  // Window thread: a key or Ctrl-Break has just been typed.
  void Typed(const ScriptedKey& key);
  // Window thread: the window goes now, whatever the program is doing.
  void Closing();
  // Online, before the window thread handles events: typed keys go to `peer`, whose program
  // leaves `link` when the window goes.
  void SeatAt(WindowPeer* peer, UdpRoomLink* link);
  bool Online() const { return Peer != nullptr; }
  // Window thread: the window was closed in a room; the game ends where it is.
  void LeaveRoom() {
    if (Peer != nullptr) Peer->Leave();
  }
  // Window thread: in a room, the line under the screen shows the network figures, or back.
  void ToggleStats() {
    if (Peer != nullptr) Peer->ToggleStats();
  }
  bool Replaying() const { return Feed.Replaying(); }
  // A replay has shown its last screen.
  bool ReplayOver() const { return Feed.ReplayOver(); }
  // Window thread: the display's refresh rate (0 when unknown), whenever it is learnt.
  void SetRefreshRate(int hz);
  // Window thread: the screen the program is on, as of its latest wait.
  ProgramPhase Phase() const;

 private:
  void SleepRealUntil(std::int64_t deadlineMicros, const FrameBuffer& screen);
  void OfferFrame(const FrameBuffer& screen, std::int64_t nowMicros, bool blocking);
  [[noreturn]] void Hold(const FrameBuffer& screen);

  FrameMailbox* Frames;
  std::function<void()> Wake;
  const std::int64_t EpochMicros;  // on the monotonic clock
  std::atomic<std::int64_t> IntervalMicros;
  FramePacer Pacer;
  const std::optional<std::uint32_t> Seed;
  KeyFeed Feed;
  std::atomic<ProgramPhase> CurrentPhase{ProgramPhase::Menu};  // the program starts in the menu
  WindowPeer* Peer = nullptr;
  UdpRoomLink* Link = nullptr;
  const KeySources Sources;
};

// How long a replay shows each screen that waited for a key: the recording's game clock gave
// that wait no time.
inline constexpr std::chrono::milliseconds ReplayKeyWaitPause{200};
