#pragma once

#include "app/options.h"

#include <cstdio>

namespace app {

// The runs without a window an IT person or an auditor starts; each prints to `out` (what was
// done, line by line) and `err` (why it could not), and returns the exit status.

// --verify: the store's ledger (or --journal's): 0 when clean, 1 with faults, 2 when it could
// not be checked.
int verifyCommand(const StartOptions& options, std::FILE* out, std::FILE* err);

// --export-journal FILE: 0 when written, 2 when not.
int exportJournalCommand(const StartOptions& options, std::FILE* out, std::FILE* err);

// --import FILE --server URL: the copy into the server, signed by this user's desk key; 0
// when complete.
int importCommand(const StartOptions& options, std::FILE* out, std::FILE* err);

} // namespace app
