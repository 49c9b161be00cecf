#include "backends/window/window_messages.h"

#include <mutex>

namespace {

std::mutex PostLock;
Uint32 OurEvents = 0;  // 0 until SDL has given us event numbers
bool SdlGone = false;  // once SDL is shutting down no thread may post to it any more

}  // namespace

bool RegisterMessages() {
  const Uint32 first = SDL_RegisterEvents(MessageCount);
  if (first == static_cast<Uint32>(-1)) return false;
  std::lock_guard guard(PostLock);
  OurEvents = first;
  return true;
}

bool Post(Message message) {
  std::lock_guard guard(PostLock);
  if (OurEvents == 0 || SdlGone) return true;
  SDL_Event event = {};
  event.type = OurEvents + message;
  return SDL_PushEvent(&event) >= 0;  // 0: an event filter took it, as good as delivered
}

void QuitSdl() {
  std::lock_guard guard(PostLock);
  SdlGone = true;
  SDL_Quit();
}
