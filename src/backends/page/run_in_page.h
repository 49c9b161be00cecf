#pragma once
// The program in a browser page, run again from the start each time it ends and the player asks
// for it (a key or a click). Never returns.
[[noreturn]] void RunInPage(int (*program)());
