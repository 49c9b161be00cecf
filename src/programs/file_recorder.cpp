/*
 * Passes each key straight to the recording file; after the first failed write it writes nothing
 * more, so the message is printed once.
 */
#include "programs/file_recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "recording/shown_argument.h"

void FileRecorder::Reached(const ScriptedKey& key) {
  if (!Failed && !File->WriteKey(key)) Fail();
}

void FileRecorder::Ended(std::int64_t ms) {
  if (Discarded) return;
  if (!Failed && !File->WriteEnd(ms)) Fail();
  // Asked even after a failed write, as Failed only stops the writing.
  if (File->Lost()) {
    std::fprintf(stderr, "orvan: the recording %s is lost: it was deleted during the game\n",
                 Shown(Path).c_str());
  }
}

void FileRecorder::Discard() {
  Discarded = true;
  File->Remove();
}

void FileRecorder::Fail() {
  Failed = true;
  std::fprintf(stderr, "orvan: cannot write the recording %s (%s); it ends here\n",
               Shown(Path).c_str(), std::strerror(errno));
}
