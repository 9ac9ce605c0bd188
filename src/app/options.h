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
    // Whether the command line named the store (--database, --dsn or --server); when it did
    // not, the computer's and the user's configuration may (configuredStore).
    bool storeGiven = false;
};

// The computer's configuration, read before the user's own: an IT person names there the
// store of every user of this computer.
inline const QString systemConfigFile = QStringLiteral("/etc/clinic-cashier/clinic-cashier.conf");

// The store the configuration files name: "server=<url>" or "database=<file>" in the
// computer's file, then in the user's own (which wins). Nothing when neither names one; *error
// names the file and the fault when one cannot be used (both keys, an empty value). *shared
// says the store came from the computer's file (its files are then made for the group too).
std::optional<store::StoreLocation> configuredStore(const QString& systemFile,
                                                    const QString& userFile, QString* error,
                                                    bool* shared = nullptr);

// Whether the command line asks for a run without a window (--help, --import, --verify,
// --export-journal), so that the program starts without a display.
bool runsWithoutWindow(int argc, char* argv[]);

// Reads the command line: --database FILE or --dsn NAME. Returns nothing and sets *error for
// a command line that cannot be used; --help is handled by the caller's parser.
std::optional<StartOptions> parseStartOptions(const QStringList& arguments, QString* error,
                                              bool* helpRequested = nullptr,
                                              QString* helpText = nullptr);

} // namespace app
