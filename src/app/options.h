#pragma once

#include "store/storelocation.h"

#include <QStringList>
#include <optional>

namespace app {

struct StartOptions {
    store::StoreLocation store = store::StoreLocation::defaultStore();
    // --import FILE: copy that SQLite store into the server store, without a window.
    QString importFrom;
    // --verify: check every chain of the store (or of --journal FILE) and exit.
    bool verify = false;
    QString journal;
    // --export-journal FILE: write every chain with the public keys as JSON lines and exit.
    QString exportJournal;
    // --user-data: work in the per-user data folder (~/.local/share/clinic-cashier), as the
    // menu entry starts the program; otherwise in the working directory.
    bool userData = false;
};

// Whether the command line asks for a run without a window (--help, --import, --verify,
// --export-journal), so that the program starts without a display.
bool runsWithoutWindow(int argc, char* argv[]);

// Reads the command line: --database FILE or --dsn NAME. Returns nothing and sets *error for
// a command line that cannot be used; --help is handled by the caller's parser.
std::optional<StartOptions> parseStartOptions(const QStringList& arguments, QString* error,
                                              bool* helpRequested = nullptr,
                                              QString* helpText = nullptr);

} // namespace app
