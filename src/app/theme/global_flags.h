#pragma once

// Process-wide flags. Views read them while they build, so a change shows at the next rebuild.
extern bool isDarkMode; // false until "dark_mode_enabled" is read at start-up
extern bool isEnglish;  // true at every start; flipped by the top bar's flag button only
