#pragma once
// The names of the sixteen colours, for the lines beside the screen ("barva: zelena").

const char* ColourName(int colour);
