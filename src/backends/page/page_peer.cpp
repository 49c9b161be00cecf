#include "backends/page/page_peer.h"

#include <algorithm>
#include <utility>

#include "backends/page/page.h"
#include "backends/shared/online_lines.h"
#include "services/screen_size.h"
#include "state/game_state.h"

namespace {

PagePeer* Running = nullptr;

// The earlier of two moments, where -1 is none.
std::int64_t Earlier(std::int64_t one, std::int64_t other) {
  if (one < 0) return other;
  if (other < 0) return one;
  return std::min(one, other);
}

}  // namespace

PagePeer::PagePeer(PageRoomLink& link, std::string place, std::string invite)
    : Link(link), Place(std::move(place)), Invite(std::move(invite)) {
  PageRoomLine(Place, Invite);
}

bool PagePeer::OpenScreen(int& width, int& height) {
  width = ScreenWidth;
  height = ScreenHeight;
  return true;
}

std::int64_t PagePeer::RealMicros() {
  return PageMicros();
}

void PagePeer::Wait(std::int64_t untilMicros, const FrameBuffer& screen) {
  // "waiting" once no late key can take the wait back: what a page shows then is final.
  PageSetState(Game != nullptr && Game->WaitIsFinal() ? "waiting" : "running");
  Show(screen);
  RefreshStats();
  // Suspends at least once: the game asks again when its time has not come, and the browser
  // must get its turn for the room's frames to come in. Figures shown are renewed on time even
  // where the game would wait for a key alone.
  const std::int64_t until = StatsShown ? Earlier(untilMicros, Stats.DueMicros()) : untilMicros;
  if (Keys.empty() && !Link.Arrived()) PageRoomWait(until);
}

ProgramPhase PagePeer::Phase() const {
  return Game != nullptr && Game->WaitingForKey() ? WaitingPhase(State) : ProgramPhase::Play;
}

std::vector<PeerDevice::Typed> PagePeer::TakeTyped() {
  std::vector<Typed> typed;
  for (const ScriptedKey& key : Keys) typed.push_back(Typed::Of(key));
  Keys.clear();
  return typed;
}

void PagePeer::Tell(const std::optional<OnlineEvent>& event) {
  Say(event ? OnlineLine(*event) : "");
}

void PagePeer::Say(const std::string& line) {
  Said = line;
  if (!StatsShown) ShowLine();  // else it shows once the figures are put away
}

void PagePeer::Members(const std::string& members, const std::string& arrived) {
  MembersNow = members;
  if (!StatsShown) PageRoomMembers(members);
  if (!arrived.empty()) Say(arrived);
}

void PagePeer::ToggleStats() {
  StatsShown = !StatsShown;
  Stats.Reset();
  ShowLine();
}

void PagePeer::ShowLine() {
  if (StatsShown) {
    PageRoomLine(Stats.Line(), Invite);
    PageRoomMembers("");
    return;
  }
  PageRoomLine(Said.empty() ? Place : Place + " - " + Said, Invite);
  PageRoomMembers(MembersNow);
}

void PagePeer::RefreshStats() {
  if (!StatsShown || Game == nullptr || !Stats.Wanted(RealMicros())) return;
  if (Stats.Renew(Game->NetworkStatsNow())) ShowLine();
}

void PagePeer::Show(const FrameBuffer& screen) {
  if (!Shown.Take(screen)) return;
  for (const ChangedArea& area : Image.Update(Shown.Screen())) PageShowArea(Image.Rgba(), area);
}

PagePeer* RunningPagePeer() {
  return Running;
}

void SetRunningPagePeer(PagePeer* peer) {
  Running = peer;
}
