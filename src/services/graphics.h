#pragma once
// The BGI-like screen the game draws on: an indexed 16-colour framebuffer.
#include <cstdint>
#include <string_view>

// Start graphics; driver Detect finds the adapter. GraphResult tells whether it worked.
void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view driverPath);
// GrOk after success; reading it resets it to GrOk.
int GraphResult();
void CloseGraph();

int GetMaxX();
int GetMaxY();

void ClearDevice();
// Index 0 is shown in colour c from now on; stored indices stay as they are.
void SetBkColor(int colour);
void SetColor(int colour);
void SetTextStyle(int font, int direction, int size);
// Where the point given to OutTextXY lies on the string: horizontal Left/Center/RightText,
// vertical Bottom/Center/TopText.
void SetTextJustify(int horizontal, int vertical);
// Text placed on (x, y) as SetTextJustify says; a string reaching left of column 0 is not drawn
// at all.
void OutTextXY(int x, int y, std::string_view text);

int GetPixel(int x, int y);
void PutPixel(int x, int y, int colour);

inline constexpr std::int16_t Detect = 0;
// SetTextStyle's font and direction: the 8 x 8 font, horizontal (the only ones there are).
inline constexpr int DefaultFont = 0;
inline constexpr int HorizDir = 0;

inline constexpr int LeftText = 0;
inline constexpr int CenterText = 1;
inline constexpr int RightText = 2;
inline constexpr int BottomText = 0;
inline constexpr int TopText = 2;

// GraphResult codes.
inline constexpr int GrOk = 0;
inline constexpr int GrNotDetected = -2;
