#pragma once
// The --bot option, one row for the window's command line and the runner's alike.
#include <vector>

#include "bots/bot_level.h"
#include "options/option_table.h"

// --bot PLAYER[:LEVEL], repeatable, each player once, into `seats`.
Option BotOption(std::vector<BotSeat>& seats);
