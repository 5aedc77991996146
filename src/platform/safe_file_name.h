#pragma once

#include <QString>

// Names that reach a file name from outside (satellite names can come from stored data) pass
// through here, so that no name can leave its folder, hide the file or exceed what a file
// system holds.
namespace SafeFileName {

// The longest component kept, in UTF-8 bytes; the name's own suffix (a timestamp, an extension)
// comes on top and stays well inside the 255 bytes of common file systems.
inline constexpr int kMaxComponentBytes = 100;

// `name` with "/", "\\", NUL and every other control character, and a leading ".", replaced by
// "_", cut to kMaxComponentBytes without splitting a character. Ordinary names pass unchanged.
QString safeFileComponent(const QString& name);

// folder + "/" + fileName when that path names an entry directly inside `folder`; empty when it
// would lie anywhere else (an empty name, ".", "..", or a separator in `fileName`).
QString pathInFolder(const QString& folder, const QString& fileName);

} // namespace SafeFileName

using SafeFileName::safeFileComponent;
