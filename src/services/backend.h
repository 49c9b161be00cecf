#pragma once
// The one seam between the services and a backend (a window, a headless run, a browser page).
// A backend is handed the screen to show at every wait, delivers typed keys through TypeKey and
// TypeBreak, and knows nothing of how the program uses either. Rules (text placement, clipping,
// the key queue, Ctrl-Break, delays) live above this seam, once.
#include <cstdint>
#include <vector>

// The screen as stored: one colour index 0..15 per pixel, row-major.
struct FrameBuffer {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;
  std::uint8_t Background = 0;  // the palette entry index 0 is shown in
  std::uint64_t Version = 0;    // bumped on every change a person could see
  // The Version of each row's last change, so a backend finds the rows a frame changed without
  // comparing pixels; empty for a screen made by hand, whose rows are all to be compared.
  std::vector<std::uint64_t> RowVersions;

  std::uint8_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// One typed key as a PC keyboard queues it: a character, or (Extended) character 0 and a scan
// code.
struct PcKey {
  std::uint8_t Char = 0;
  std::uint8_t Scan = 0;
  bool Extended = false;

  static constexpr PcKey Character(std::uint8_t c) { return {c, 0, false}; }
  static constexpr PcKey WithScan(std::uint8_t scan) { return {0, scan, true}; }
};

// Called on the program's thread. The two waits are the only places the program suspends, so
// a backend that cannot block (a browser page) suspends inside them.
// Where a run can be taken up again (services/resume_point.h).
enum class ResumePlace { TopOfLoop, InGame };

class Backend {
 public:
  virtual ~Backend() = default;
  // Opens the display; false when graphics cannot start. Sets the screen size on success.
  virtual bool OpenScreen(int& width, int& height) = 0;
  virtual void CloseScreen() = 0;
  // Monotonic time in microseconds, as the program's delays count it.
  virtual std::int64_t NowMicros() = 0;
  // Returns at the given time; `screen` may be shown meanwhile.
  virtual void SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) = 0;
  // Returns once InputWaiting() is true; `screen` is shown while the program waits.
  virtual void WaitForInput(const FrameBuffer& screen) = 0;
  // The program has ended: what it drew after its last wait (the "^C" of a Ctrl-Break) too.
  virtual void ShowFinalScreen(const FrameBuffer& screen) = 0;
  // Seed material from the time of day.
  virtual std::uint32_t TimeOfDaySeed() = 0;
  // The program stands where ContinueProgram(place) takes it up again: a backend that may have
  // to go back in the run (online play, when a key comes late) saves it here.
  virtual void AtResumePoint(ResumePlace /*place*/) {}
  // The top of a tick of a game, just after its resume point, with the board as it stands:
  // where a backend asks its key sources (services/key_source.h), so a run taken up there asks
  // them again.
  virtual void AtTick(const FrameBuffer& /*screen*/) {}
};

// What a backend delivers; safe from any thread. A key typed while the keyboard holds
// KeyQueueCapacity keys is dropped, as a PC keyboard drops it.
inline constexpr int KeyQueueCapacity = 15;
void TypeKey(PcKey key);
void TypeBreak();
// True while a key or Ctrl-Break waits to be read: the condition WaitForInput waits for.
bool InputWaiting();
// Forgets every waiting key and a pending Ctrl-Break (a fresh program run).
void ResetKeyboard();

// Runs the program on `backend` and returns its exit code (0 quit, 1 no graphics, 255
// Ctrl-Break); the backend is used only for the length of the call.
int RunOnBackend(Backend& backend, int (*program)());
