#pragma once
// Standard error sent nowhere for a while: graphics that cannot start end the program without a
// word, also from the libraries SDL tries on the way (the Wayland client complains there).

class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int Saved;
};
