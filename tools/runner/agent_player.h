#pragma once
// A player steered by an outside program (--agent PLAYER=COMMAND): at each decision point (its
// worm alive, nothing waiting in the keyboard, so a key it types is read this tick) the runner
// writes one JSON line and waits for the program's one line back, so a game with agents is as
// deterministic as the programs and is recorded as usual.
#include <memory>
#include <string>
#include <vector>

#include "runner/agent_process.h"
#include "services/key_source.h"
#include "state/game_state.h"

struct AgentSeat {
  int Player = 0;  // 1..3
  std::string Command;
};

struct AgentLimits {
  int AnswerMs = 2000;  // each answer, the program's start included in its first
  std::size_t LineBytes = 64;
};

class AgentPlayer final : public KeySource {
 public:
  AgentPlayer(AgentSeat seat, AgentLimits limits);
  // Throws HeadlessStop (SourceFailed) once the program fails; Failure() then says how.
  std::vector<PcKey> KeysAtTick(const FrameBuffer& screen) override;
  const std::string& Failure() const { return Failed; }

 private:
  // Counts the game's ticks; a new game shows as a worm come back to life or a head that jumped.
  void FollowGame();
  // The pixels painted since the last line (all of them in a new game), and the board kept.
  std::vector<std::pair<int, int>> NewTrail(const FrameBuffer& screen);
  [[noreturn]] void Fail(const std::string& why);

  AgentSeat Seat;
  AgentLimits Limits;
  AgentProcess Process;
  int Game = 0;
  long Tick = 0;
  bool WholeBoard = true;  // the next line tells every painted pixel
  GameState Last;          // heads and lives at the latest tick
  std::vector<std::uint8_t> Seen;
  std::string Failed;
};

// The agents of `seats`, started now, and the sources that ask them.
struct AgentPlayers {
  AgentPlayers(const std::vector<AgentSeat>& seats, AgentLimits limits);
  std::vector<std::unique_ptr<AgentPlayer>> Players;
  KeySources Sources();
  // "agent for player 2 ...", or empty when none failed.
  std::string Failure() const;
};
