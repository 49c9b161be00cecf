#pragma once
// The line beside the screen for each fact of online play, the same in the window, the page and
// the headless runner.
#include <string>

#include "online/online_event.h"

std::string OnlineLine(const OnlineEvent& event);
