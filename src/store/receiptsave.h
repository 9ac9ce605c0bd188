#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <utility>

namespace store {

class ReceiptConnection;

// One receipt row to store: the kind's counter row (itype) and table, the columns and their
// values in the order of the insert statement, and which of them holds the receipt number.
struct ReceiptRow {
    int kind = 0;
    QString table;
    QStringList columns;
    QVariantList values;
    int numberColumn = 0;
    // Columns the store computes rather than binds: a column and its SQL expression.
    QList<std::pair<QString, QString>> computed;
    // Who stored it and when: the cashier's 工号 (sky; empty on a desk without log-in) and the
    // desk's clock, which gives the print time (prtime) except on a server, where the
    // server's own clock does, so that the desks of a clinic agree.
    QString cashier;
    QDateTime deskNow;
};

// "insert into <table>(<columns>) values(?,…)": every value is bound, none is ever part of
// the statement's text (the computed columns follow with their expressions); the kind's amount
// columns take "cast(? as numeric)", so an amount bound as its exact decimal text is stored as a
// number whatever the column's declared type.
QString insertStatement(const ReceiptRow& row);

struct SaveOutcome {
    enum Result {
        Stored,      // the row and the counter are committed
        NumberTaken, // the typed number is already stored for the kind; nothing was stored
        Failed,      // the store refused; nothing was stored
        Refused,     // the check run inside the transaction refused (`error`); nothing stored
    };
    Result result = Failed;
    qint64 number = 0;        // the number the row was stored under (or found taken)
    QString numberText;       // as stored (or tried): the typed text, or the padded new number
    bool renumbered = false;  // the proposed number had been stored by another desk
    bool restoring = false;   // Failed while another desk restores the store
    bool unreachable = false; // Failed: the server cannot be reached
    bool unknown = false;     // Failed: the commit was sent, its answer lost, and the server
                              // could not be asked since: the receipt may be stored
    QString error;            // Failed: the store's own text
    QString table;            // the kind's table and the receipt's token, by which an
    QString token;            // unknown outcome is looked up once the server answers again
};

// Stores one receipt and moves its kind's counter in one transaction (on SQLite "begin
// immediate", so two desks take turns): after a crash at any instant either both are stored
// or neither. The row carries its cashier and print time, and a token drawn at random (128 bits);
// when the answer to the commit is lost, the desk connects anew and looks the token up: found, the
// receipt is stored; not found, it is not. A connection the server dropped before is made anew
// once. `number` is the receipt number the page holds and `numberText` its text; `proposed` says it
// is still the number the program proposed. Numbers compare as numbers within the kind's table. A
// proposed number another desk has stored meanwhile is replaced by the next free one (above both
// the counter and every stored number); a typed number that is already stored stores nothing. The
// counter becomes the larger of itself and the number.
// `check`, when given, runs inside the transaction once the counter is locked and before the
// row goes in (a refund checks there what is still refundable, its original locked): a text it
// returns refuses the save.
using SaveCheck = std::function<QString(ReceiptConnection& connection)>;
// `recorded`, when given, runs inside the transaction once the row and its counter are in,
// with the row as stored (its number in place) and its id: the desk's ledger entry goes there.
// A StoreError it throws stores nothing.
using SaveRecorded =
    std::function<void(ReceiptConnection& connection, const ReceiptRow& row, qint64 id)>;
SaveOutcome saveReceipt(ReceiptConnection& connection, ReceiptRow row, qint64 number,
                        const QString& numberText, bool proposed, const SaveCheck& check = {},
                        const SaveRecorded& recorded = {});

} // namespace store
