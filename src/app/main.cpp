#include "app/mainwindow.h"

#include "app/auditcommands.h"
#include "app/options.h"
#include "widgets/appstyle.h"
#include "widgets/translations.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

int main(int argc, char* argv[]) {
    // Help, the import, the verification and the journal run without a window, so they need
    // no display.
    std::unique_ptr<QCoreApplication> application =
        app::runsWithoutWindow(argc, argv) ? std::make_unique<QCoreApplication>(argc, argv)
                                           : std::make_unique<QApplication>(argc, argv);
    // This computer's own settings (printers, offsets, page set-ups) are kept under this name:
    // ~/.config/clinic-cashier/clinic-cashier.conf.
    QCoreApplication::setOrganizationName(QStringLiteral("clinic-cashier"));
    QCoreApplication::setApplicationName(QStringLiteral("clinic-cashier"));

    QString error;
    bool helpRequested = false;
    QString help;
    auto options = app::parseStartOptions(application->arguments(), &error, &helpRequested, &help);
    if (!options) {
        std::fprintf(stderr, "%s\n%s", qPrintable(error), qPrintable(help));
        return 2;
    }
    if (helpRequested) {
        std::fputs(qPrintable(help), stdout);
        return 0;
    }
    // A store the command line does not name may be named by the computer's configuration (for
    // every user of it) or the user's own.
    if (!options->storeGiven) {
        bool shared = false;
        const std::optional<store::StoreLocation> configured =
            app::configuredStore(app::systemConfigFile, QSettings().fileName(), &error, &shared);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
        if (configured) {
            options->store = *configured;
            // A store shared by the users of this computer: its files (the store, its journal
            // and shared-memory files, backups) are made for the group as well.
            if (shared)
                ::umask(007);
        }
    }
    if (options->userData) {
        // Started from the menu: the store, the templates and backups/ live in one folder of
        // the user's own.
        const QString folder = QDir::home().filePath(QStringLiteral(".local/share/clinic-cashier"));
        if (!QDir().mkpath(folder) || !QDir::setCurrent(folder)) {
            std::fprintf(stderr, "%s cannot be used\n", qPrintable(folder));
            return 1;
        }
    }
    if (!options->importFrom.isEmpty())
        return app::importCommand(*options, stdout, stderr);
    if (options->verify)
        return app::verifyCommand(*options, stdout, stderr);
    if (!options->exportJournal.isEmpty())
        return app::exportJournalCommand(*options, stdout, stderr);

    auto* gui = static_cast<QApplication*>(application.get());
    widgets::useChineseDialogs(*gui);
    widgets::applyStyle(*gui, widgets::defaultStyleName);
    app::TfrmMain window(options->store);
    window.show();
    // On a store that keeps cashiers' accounts nothing is done before a cashier logs in.
    if (!window.logIn())
        return 0;
    return gui->exec();
}
