/*
 * Makes at most one compressed backup of the store per day and prunes the old ones.
 * writeDailyBackup copies an SQLite file with "vacuum into" on a read-only connection of its own.
 * dailyBackup sends any other store that is due through the desk's connection instead. Both paths
 * write a ".part" file that finish compresses under the day's name, then delete it and remove
 * whatever backupsToDrop no longer keeps. Whether a day is done is judged from the file names in
 * the backup folder alone.
 */
#include "store/dailybackup.h"

#include "store/backup.h"
#include "store/compressedfile.h"
#include "store/receiptconnection.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <map>
#include <set>
#include <sqlite3.h>

namespace store {

namespace {

// Anchored at both ends: "auto-", eight digits, ".db", then an optional ".zst". A ".part" file or
// any other name never matches.
const QRegularExpression& dailyPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(^auto-(\d{8})\.db(\.zst)?$)"));
    return pattern;
}

// Gives an invalid QDate when the name does not match or the eight digits are no real date, and
// every caller skips such names.
QDate dayOf(const QString& name) {
    const QRegularExpressionMatch match = dailyPattern().match(name);
    return match.hasMatch() ? QDate::fromString(match.captured(1), QStringLiteral("yyyyMMdd"))
                            : QDate();
}

// Compresses the plain copy into the day's name and drops what the rule no longer keeps.
QString finish(QDir folder, const QString& plain, const QDate& today) {
    const QString error = compressFile(plain, folder.filePath(dailyBackupName(today)));
    // The plain copy goes whether or not compression worked, so no ".part" file is left behind.
    // Pruning only runs after a successful compression.
    QFile::remove(plain);
    if (!error.isEmpty())
        return error;
    // Every file in the folder is offered; backupsToDrop ignores names that are not daily backups,
    // the ".part" file included.
    for (const QString& name : backupsToDrop(folder.entryList(QDir::Files)))
        folder.remove(name);
    return {};
}

// "vacuum into" on a read-only connection of its own: one consistent, compact copy.
QString copyStore(const QString& store, const QString& target) {
    sqlite3* db = nullptr;
    QString error;
    if (sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        // While another connection holds a lock, waits up to the connection's usual timeout
        // instead of failing at once.
        sqlite3_busy_timeout(db, ReceiptConnection::busyTimeoutMs);
        sqlite3_stmt* vacuum = nullptr;
        const QByteArray into = QFile::encodeName(target);
        // The target path is bound as a parameter, so quotes in a path cannot break the statement.
        if (sqlite3_prepare_v2(db, "vacuum into ?", -1, &vacuum, nullptr) != SQLITE_OK ||
            sqlite3_bind_text(vacuum, 1, into.constData(), int(into.size()), SQLITE_TRANSIENT) !=
                SQLITE_OK ||
            sqlite3_step(vacuum) != SQLITE_DONE)
            error = QString::fromUtf8(sqlite3_errmsg(db));
        // sqlite3_finalize and sqlite3_close accept a null pointer, so this cleanup runs the same
        // on every path, the failed-open one included.
        sqlite3_finalize(vacuum);
    } else {
        error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    return error;
}

} // namespace

QString dailyBackupName(const QDate& day) {
    return QStringLiteral("auto-%1.db.zst").arg(day.toString(QStringLiteral("yyyyMMdd")));
}

bool dailyBackupDue(const StoreLocation& location, const QDate& today) {
    if (location.kind == StoreLocation::Kind::PostgresServer)
        return false;
    const QDir folder = backupFolder(location);
    // Either name for today counts as written: the compressed one, or the plain ".db" one that the
    // pattern also accepts.
    return !folder.exists(dailyBackupName(today)) &&
           !folder.exists(
               QStringLiteral("auto-%1.db").arg(today.toString(QStringLiteral("yyyyMMdd"))));
}

QStringList backupsToDrop(const QStringList& names) {
    // Newest first. A plain and a compressed file of the same day collapse into one day here, so
    // both are kept or both dropped.
    std::set<QDate, std::greater<>> days;
    for (const QString& name : names)
        if (const QDate day = dayOf(name); day.isValid())
            days.insert(day);
    std::set<QDate> kept;
    std::map<int, int> weeks; // a week (year * 100 + week) → kept already
    std::map<int, int> months;
    int daily = 0;
    for (const QDate& day : days) { // newest first
        int weekYear = 0;
        const int week = day.weekNumber(&weekYear);
        // The ISO week-year times 100 plus the week, so week 13 of week-year Y is Y*100+13. The
        // last days of a calendar year may count in week 1 of the next week-year.
        const int weekKey = weekYear * 100 + week;
        const int monthKey = day.year() * 100 + day.month();
        // daily stops growing at 7, so only the 7 newest days are kept this way. Since days come
        // newest first, the first day met in a week or month is its newest, and only the first 4
        // distinct weeks and 12 distinct months get one. Example: with 40 consecutive daily
        // backups ending on a Sunday, the 7 newest fill one week, the three Sundays before it fill
        // weeks two to four, and the last day of each earlier month is kept too.
        bool keep = daily < 7;
        daily += keep;
        if (!weeks.count(weekKey) && weeks.size() < 4) {
            weeks[weekKey] = 1;
            keep = true;
        }
        if (!months.count(monthKey) && months.size() < 12) {
            months[monthKey] = 1;
            keep = true;
        }
        if (keep)
            kept.insert(day);
    }
    // File names are returned, not days, so every file of a dropped day is listed.
    QStringList dropped;
    for (const QString& name : names)
        if (const QDate day = dayOf(name); day.isValid() && !kept.count(day))
            dropped << name;
    return dropped;
}

QString writeDailyBackup(const StoreLocation& location, const QDate& today) {
    if (location.kind != StoreLocation::Kind::SqliteFile || !dailyBackupDue(location, today))
        return {};
    QDir folder = backupFolder(location);
    // The error text names the folder with the platform's separators.
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        return QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(folder.path()));
    const QString plain = folder.filePath(dailyBackupName(today) + QStringLiteral(".part"));
    // Removes a ".part" left by an earlier failed run, since "vacuum into" will not write over an
    // existing non-empty file.
    QFile::remove(plain);
    if (const QString error = copyStore(location.target, plain); !error.isEmpty()) {
        QFile::remove(plain);
        return QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(plain), error);
    }
    return finish(folder, plain, today);
}

QString dailyBackup(ReceiptConnection& connection, const QDate& today) {
    const StoreLocation& location = connection.location();
    // An SQLite file is always copied on its own connection, even when the desk's connection is at
    // hand.
    if (location.kind == StoreLocation::Kind::SqliteFile)
        return writeDailyBackup(location, today);
    // A server store is never due, so only the remaining kinds reach the copy through the
    // connection.
    if (!dailyBackupDue(location, today))
        return {};
    const QDir folder = backupFolder(location);
    const QString plain = folder.filePath(dailyBackupName(today) + QStringLiteral(".part"));
    if (const QString error = backupStore(connection, plain, true); !error.isEmpty())
        return error;
    return finish(folder, plain, today);
}

} // namespace store
