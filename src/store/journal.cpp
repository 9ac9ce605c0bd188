/*
 * Writes a store's desks and ledger chains to a file with one JSON object per line, and checks
 * such a file back without a store. exportJournal reads tdesk and then tledger, ordered by desk
 * and sequence, through runBound and writes each row as a compact JSON line into a QSaveFile, so a
 * failed query or write leaves any earlier file at the path as it was. verifyJournal reads the
 * file line by line and wants the header object on the first line. It hands desk and entry lines
 * to a ChainCheck in file order and gathers faults into the Verification, each naming the file and
 * line. It keeps reading after most faults; a bad header or an overlong line ends it.
 */
#include "store/journal.h"

#include "store/boundstatement.h"
#include "store/receiptconnection.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>

namespace store {

namespace {

// Written into the header and compared on reading, so changing it makes every journal written
// before fail the header check.
const QString journalFormat = QStringLiteral("CASHIER-JOURNAL 1");
// A line longer than this is no entry of a receipt ledger.
constexpr qint64 longestLine = 1 << 20;

// A NULL column becomes the empty text; verifyJournal reads these fields back with toString, which
// also gives the empty text.
QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// The compact form holds no newline, so each object stays on one line. A short write gives false,
// and the callers' `ok` then stops every later write.
bool writeLine(QSaveFile& file, const QJsonObject& object) {
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    line += '\n';
    return file.write(line) == line.size();
}

} // namespace

QString exportJournal(ReceiptConnection& connection, const QString& path, const QString& exported,
                      qint64* entries) {
    const QString name = QDir::toNativeSeparators(path);
    if (!connection.open())
        return connection.lastError();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1 无法写入：%2").arg(name, file.errorString());
    qint64 written = 0;
    // The header goes first; if it fails, `ok` is false and neither loop below writes a line.
    bool ok =
        writeLine(file, {{"type", "journal"}, {"format", journalFormat}, {"exported", exported}});
    try {
        QSqlQuery desks = runBound(connection,
                                   QStringLiteral("select deskid,publickey,host,created,retired "
                                                  "from tdesk order by deskid"),
                                   {});
        while (ok && desks.next())
            ok = writeLine(file, {{"type", "desk"},
                                  {"desk", desks.value(0).toString()},
                                  {"publickey", desks.value(1).toString()},
                                  {"host", textOf(desks.value(2))},
                                  {"created", textOf(desks.value(3))},
                                  {"retired", textOf(desks.value(4))}});
        // Releases the desk query before the ledger query runs on the same connection.
        desks.finish();
        QSqlQuery rows =
            runBound(connection,
                     QStringLiteral("select desk,seq,what,kind,recordid,num,at,content,"
                                    "prev,hash,signature,seal from tledger order by "
                                    "desk,seq"),
                     {});
        while (ok && rows.next()) {
            ok = writeLine(file, {{"type", "entry"},
                                  {"desk", rows.value(0).toString()},
                                  {"seq", rows.value(1).toLongLong()},
                                  {"what", rows.value(2).toString()},
                                  {"kind", textOf(rows.value(3))},
                                  {"id", textOf(rows.value(4))},
                                  {"num", textOf(rows.value(5))},
                                  {"at", rows.value(6).toString()},
                                  {"content", rows.value(7).toString()},
                                  {"prev", rows.value(8).toString()},
                                  {"hash", rows.value(9).toString()},
                                  {"signature", rows.value(10).toString()},
                                  {"seal", textOf(rows.value(11))}});
            // Counts entry lines only; the header and desk lines are not in `*entries`.
            ++written;
        }
    } catch (const StoreError& failure) {
        // Drops the temporary file, so nothing partial replaces the file at `path`.
        file.cancelWriting();
        return QString::fromUtf8(failure.what());
    }
    // commit() renames the temporary file into place; a failed line or rename is reported with the
    // file's error text.
    if (!ok || !file.commit())
        return QStringLiteral("%1 无法写入：%2").arg(name, file.errorString());
    // `*entries` is set only when the journal was written whole.
    if (entries)
        *entries = written;
    return {};
}

Verification verifyJournal(const QString& path) {
    Verification out;
    const QString name = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.faults << QStringLiteral("%1 无法读取：%2").arg(name, file.errorString());
        return out;
    }
    ChainCheck check(out);
    // `chain` is the desk of the previous entry and `chainsSeen` every desk met so far; together
    // they catch a desk whose entries are split by another's.
    QSet<QString> chainsSeen;
    QString chain;
    bool entriesBegun = false;
    qint64 lineNumber = 0;
    auto fault = [&](const QString& what) {
        out.faults << QStringLiteral("%1 第 %2 行：%3").arg(name).arg(lineNumber).arg(what);
    };
    while (!file.atEnd()) {
        // The cap sits just past longestLine, so a line over the limit is caught by its size and
        // reading stops instead of going on through the rest.
        const QByteArray line = file.readLine(longestLine + 1);
        ++lineNumber;
        if (line.size() > longestLine) {
            fault(QStringLiteral("行太长，不是收据日志"));
            check.finish();
            return out;
        }
        // Blank lines are skipped but still counted, so later faults name the right line.
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        // A broken line is a fault, and reading goes on with the next line.
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            fault(QStringLiteral("不是有效的 JSON"));
            continue;
        }
        const QJsonObject object = document.object();
        const QString type = object.value("type").toString();
        if (lineNumber == 1) {
            if (type != QLatin1String("journal") || object.value("format") != journalFormat) {
                fault(QStringLiteral("不是收据日志（缺少 %1 的文件头）").arg(journalFormat));
                // Without the header nothing else is read, and the ChainCheck is not finished.
                return out;
            }
            continue;
        }
        if (type == QLatin1String("desk")) {
            // A desk after an entry is a fault, but it is still passed to the check.
            if (entriesBegun)
                fault(QStringLiteral("收费台应在所有账本记录之前"));
            // The public key goes back from base64, the form in which exportJournal writes it from
            // tdesk.
            check.desk({object.value("desk").toString(),
                        QByteArray::fromBase64(object.value("publickey").toString().toLatin1()),
                        object.value("host").toString(), object.value("created").toString(),
                        object.value("retired").toString()});
        } else if (type == QLatin1String("entry")) {
            entriesBegun = true;
            const QString desk = object.value("desk").toString();
            // For entries of desks A, A, B, A, the fourth line is reported as breaking A's chain.
            if (desk != chain) {
                if (chainsSeen.contains(desk))
                    fault(QStringLiteral("账本 %1 的记录不连续").arg(desk));
                chainsSeen.insert(desk);
                chain = desk;
            }
            // seq must be a JSON number; it is then cut to a whole qint64.
            if (!object.value("seq").isDouble()) {
                fault(QStringLiteral("缺少序号"));
                continue;
            }
            check.entry({desk, qint64(object.value("seq").toDouble()),
                         object.value("what").toString(), object.value("kind").toString(),
                         object.value("id").toString(), object.value("num").toString(),
                         object.value("at").toString(), object.value("content").toString().toUtf8(),
                         object.value("prev").toString(), object.value("hash").toString(),
                         object.value("signature").toString(), object.value("seal").toString()});
        } else {
            fault(QStringLiteral("不认识的记录种类“%1”").arg(type));
        }
    }
    // An empty file is also a fault: lineNumber stays 0 only when the file has no bytes at all, so
    // a file of blank lines passes this test.
    check.finish();
    if (lineNumber == 0)
        out.faults << QStringLiteral("%1 是空文件，不是收据日志").arg(name);
    return out;
}

} // namespace store
