#pragma once
// Where the program can be taken up again (the top of its loop between menu and games).

// Tells the backend the program stands there (Backend::AtResumePoint).
void MarkResumePoint();
