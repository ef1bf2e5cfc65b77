#pragma once
// What the first page of a file says about it as an Access database: its
// engine version and whether it is protected by a password. Plain C++.

#include <cstddef>
#include <cstdint>

namespace jet_header {

enum class Engine { None, Jet3, Jet4, Ace };

struct Facts {
    Engine engine = Engine::None;
    bool password = false; // a database password (Jet) or encryption with one (ACE)
};

// The bytes the first page needs to be judged (its header area).
inline constexpr std::size_t kBytesNeeded = 0x2A0;

// The file's first bytes; fewer than kBytesNeeded are judged as far as they go.
Facts Inspect(const unsigned char* bytes, std::size_t size);

// "Standard Jet DB" / "Standard ACE DB" at the start: the content of an
// Access file, whatever its name says.
bool LooksLikeAccess(const unsigned char* bytes, std::size_t size);

} // namespace jet_header
