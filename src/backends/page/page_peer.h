#pragma once
// The page as a machine in a room: the online game shows its screen on the canvas, the keys
// typed on the page go to the room, not to the program's keyboard, and a wait suspends until
// its deadline, a key or a frame of the room's, whichever comes first.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backends/page/page_image.h"
#include "backends/page/page_room.h"
#include "backends/shared/restamped_screen.h"
#include "input/program_phase.h"
#include "online/online_game.h"
#include "online/peer_device.h"
#include "recording/scripted_key.h"

class PagePeer final : public PeerDevice {
 public:
  // `place` is the room's line while nothing is said; `invite` the host's link to copy.
  PagePeer(PageRoomLink& link, std::string place, std::string invite);

  bool OpenScreen(int& width, int& height) override;
  void CloseScreen() override {}
  void ShowFinalScreen(const FrameBuffer& screen) override { Show(screen); }
  std::int64_t RealMicros() override;
  void Wait(std::int64_t untilMicros, const FrameBuffer& screen) override;
  std::vector<Typed> TakeTyped() override;
  void Tell(const std::optional<OnlineEvent>& event) override;
  void Say(const std::string& line);
  // The seats in the room now (`members`, shown beside the room's line) and the line for a
  // seat that has just come ("" for none), as RoomRoster tells them.
  void Members(const std::string& members, const std::string& arrived);

  // The game this machine plays, whose waits for a key the canvas's state tells.
  void Plays(const OnlineGame* game) { Game = game; }
  // The screen the program is on, as of its latest wait, for the pads.
  ProgramPhase Phase() const;
  // A key or Ctrl-Break typed on the page.
  void KeyTyped(const ScriptedKey& key) { Keys.push_back(key); }

 private:
  void Show(const FrameBuffer& screen);

  PageRoomLink& Link;
  const std::string Place;
  const std::string Invite;
  PageImage Image;
  RestampedScreen Shown;
  std::vector<ScriptedKey> Keys;
  const OnlineGame* Game = nullptr;
};

// The machine of the room's game in progress, for the page's events; null when there is none.
PagePeer* RunningPagePeer();
void SetRunningPagePeer(PagePeer* peer);
