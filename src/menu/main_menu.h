#pragma once
// The main menu: shows the settings, edits them, and returns on "Q" or "S" (in MenuKey).
void MainMenu();
