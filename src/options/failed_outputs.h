#pragma once
// Outputs a program could not write (its files, standard output), said in one line however many.
#include <span>
#include <string>

struct FailedOutput {
  std::string Name;  // a file as Shown() quotes it, or "standard output"
  int Error = 0;     // errno's value when it failed; 0 when nothing said why
};

inline constexpr const char* StandardOutputName = "standard output";

// "cannot write 'a.png': No space left on device"; for several, "cannot write 2 outputs:
// 'a.png' (No space left on device), standard output (Broken pipe)".
std::string CannotWrite(std::span<const FailedOutput> failed);
