#pragma once
// Compares a secret shown with the one kept in a time that depends on their lengths alone, so
// how long a refusal takes tells nothing of how much of a guess was right.
#include <string_view>

bool SameSecret(std::string_view shown, std::string_view kept);
