/*
 * Types scripted keys through the same calls as live ones. A caller passes the returned index back
 * as `next`, so no key is typed twice.
 */
#include "recording/scripted_key.h"

#include "recording/key_recorder.h"

void TypeScriptedKey(const ScriptedKey& key) {
  switch (key.Type) {
    case ScriptedKey::Kind::Character:
      TypeKey(PcKey::Character(key.Char));
      break;
    case ScriptedKey::Kind::Extended:
      TypeKey(PcKey::WithScan(key.Scan));
      break;
    case ScriptedKey::Kind::Break:
      TypeBreak();
      break;
  }
}

std::size_t TypeScriptedKeysDue(const std::vector<ScriptedKey>& keys, std::size_t next,
                                std::int64_t micros, KeyRecorder* recorder) {
  // A key at 5 ms is due from 5000 microseconds on, not at 4999.
  for (; next < keys.size() && keys[next].AtMs * 1000 <= micros; ++next) {
    TypeScriptedKey(keys[next]);
    if (recorder != nullptr) recorder->Reached(keys[next]);
  }
  return next;
}
