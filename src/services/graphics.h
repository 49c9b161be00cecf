#pragma once
// The BGI-like screen the game draws on: an indexed 16-colour framebuffer.
#include <cstdint>
#include <string_view>

// Start graphics; driver 0 asks for detection. GraphResult tells whether it worked.
void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view driverPath);
// 0 after success; reading it resets it to 0.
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
// Text is centred on (x, y); a string reaching left of column 0 is not drawn at all.
void OutTextXY(int x, int y, std::string_view text);

int GetPixel(int x, int y);
void PutPixel(int x, int y, int colour);

inline constexpr int LeftText = 0;
inline constexpr int CenterText = 1;
inline constexpr int RightText = 2;
inline constexpr int BottomText = 0;
inline constexpr int TopText = 2;

// GraphResult codes.
inline constexpr int GrOk = 0;
inline constexpr int GrNotDetected = -2;
