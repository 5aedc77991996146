#pragma once

#include <QString>

// The folders the application keeps its files in. Every folder is created on first request.
namespace AppPaths {

inline constexpr const char* kAppId = "com.trennavik.vostrel";

// ~/.local/share/com.trennavik.vostrel (under test mode: inside $HOME/.qttest).
QString appDataFolder();
// Where appDataFolder() lives, without creating it (for messages about it).
QString appDataFolderPath();
// ~/.cache/com.trennavik.vostrel
QString cacheFolder();
// A private folder (mode 0700) of this user inside the system's temporary folder. Exports are
// written here before they are shared, so other users on the machine never see them.
// Empty when it cannot be made safely (for example when another user owns the name).
QString tempFolder();
// The user's documents folder; created when missing. Empty when it cannot be made.
QString documentsFolder();
// The user's downloads folder; created when missing. Empty when it cannot be made.
QString downloadsFolder();
// The user's pictures folder (the gallery); created when missing. Empty when it cannot be made.
QString picturesFolder();
// The runtime folder ($XDG_RUNTIME_DIR), or the private temporary folder where none is set.
QString runtimeFolder();

} // namespace AppPaths
