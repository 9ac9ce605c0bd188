#pragma once

#include "store/runsql.h"

#include <QString>
#include <functional>
#include <stdexcept>

namespace store {

// "select num+1 as num from tnum where itype= " and the kind.
QString nextNumberStatement(int kind);

// The counter text right-aligned in ten characters, every blank then turned into "0":
// "42" gives 0000000042; a text of ten or more characters keeps all of them.
QString padReceiptNumber(const QString& text);

// The longest receipt number the number fields show and the store accepts.
inline constexpr int receiptNumberDigits = 10;

// The receipt number a number field holds: leading blanks, an optional "+" and one to ten
// decimal digits (leading zeros allowed). Anything else throws IntegerConversionError.
qint64 parseReceiptNumber(const QString& text);

class IntegerConversionError : public std::runtime_error {
public:
    explicit IntegerConversionError(const QString& text);
};

// The next receipt number of a kind, over a statement runner on the scratch
// query and a way to tell the cashier of a failure. The counter itself moves with each stored
// receipt, in the receipt's own transaction (receiptsave.h).
class ReceiptNumbering {
public:
    // Runs one statement on the scratch query (execute: as a command), as runSql does.
    using RunStatement = std::function<StatementResult(const QString& statement, bool execute)>;
    // The named column of the scratch query's current row, as text.
    using ReadField = std::function<QString(const QString& column)>;
    using ShowMessage = std::function<void(const QString& text)>;

    ReceiptNumbering(RunStatement run, ReadField read, ShowMessage show);

    // The next receipt number of a kind as ten-digit text; "自动编号失败" and the empty text
    // when it cannot be read.
    QString next(int kind) const;

private:
    RunStatement m_run;
    ReadField m_read;
    ShowMessage m_show;
};

} // namespace store
