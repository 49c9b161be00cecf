#pragma once
// The program in a browser page, run again from the start each time it ends and the player asks
// for it (a key or a click), or a recording replayed instead. Never returns.
#include <optional>
#include <string>
#include <string_view>

#include "backends/page/page_replay.h"
#include "online/empty_seats.h"
#include "rooms/room_messages.h"
#include "services/key_source.h"

// The computer players of a live run, from the page's choice ("2:easy,3", empty for none): the
// sources to ask at every tick (alive until the next call), and the line saying who they are
// (empty without bots). nullopt when the choice is refused.
struct PageBots {
  KeySources Sources;
  std::string Line;
};
using PageBotsFor = std::optional<PageBots> (*)(std::string_view choice);

// A room's computer players: the maker every machine needs, and what the host's ?empty= names
// (nullopt when refused; an empty text: the default).
struct PageRoomBots {
  SeatBotMaker Make;
  std::optional<EmptySeatsChoice> (*Choice)(std::string_view text) = nullptr;
};

[[noreturn]] void RunInPage(int (*program)(), PageBotsFor bots, PageRoomBots roomBots);

// What runs next; a run in progress ends at its next wait.
void ChooseLiveRun();
void ChooseReplay(PageReplay replay);
// A place in a room on the server the page came from: hosting, joining or watching. The room's
// game ends as the program does; then the page plays offline again.
void ChooseRoom(RoomRequest request);
// The last recording opened, from its start; false when none was.
bool ChooseReplayAgain();

// The recording of the room's game in progress, else of the last live run that had keys (the
// one in progress first; after a room, the room's until a live run plays a game), as its file
// holds it; empty when there is none.
std::string LastRecording();
