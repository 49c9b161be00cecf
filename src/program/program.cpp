#include "program/program.h"

#include "game/game_loop.h"
#include "game/setup.h"
#include "menu/main_menu.h"
#include "services/colours.h"
#include "services/exit_codes.h"
#include "services/graphics.h"
#include "services/random.h"
#include "services/resume_point.h"
#include "services/rounding_and_case.h"
#include "state/game_state.h"

namespace {

bool Quitting() {
  return UpCase(State.MenuKey) == QuitKey;
}

}  // namespace

int RunProgram() {
  return StartProgram() ? ContinueProgram() : NoGraphicsExitCode;
}

bool StartProgram() {
  State.GraphDriver = Detect;
  InitGraph(State.GraphDriver, State.GraphMode, " ");
  if (GraphResult() != GrOk) return false;

  State.PlayerCount = 1;
  State.TickDelay = 30;
  State.ResultText.reserve(MaxResultLength);
  Randomize();
  SetTextStyle(DefaultFont, HorizDir, 0);
  SetTextJustify(CenterText, CenterText);
  return true;
}

int ContinueProgram(ResumePlace from) {
  // Taken up between two ticks: the rest of that game, then the loop as after any game.
  if (from == ResumePlace::InGame) RunGame();
  // The loop's test never fails on the way in: at the start no key has quit, and a resume
  // point is marked only inside the loop.
  while (!Quitting()) {
    MarkResumePoint(ResumePlace::TopOfLoop);
    MainMenu();
    if (!Quitting()) {
      State.LastKey = 0;
      SetBkColor(Black);
      ClearDevice();
      SetupGame();
      ShowPlayerColours();
    }
    ClearDevice();
    if (UpCase(State.MenuKey) == StartKey) RunGame();
  }

  CloseGraph();
  return QuitExitCode;
}
