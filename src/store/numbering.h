#pragma once

#include "store/runsql.h"

#include <QString>
#include <functional>
#include <stdexcept>

namespace store {

// Receipt kinds, the itype of a tnum row.
enum ReceiptKind : int { Outpatient = 0, Inpatient = 1 };

// "select num+1 as num from tnum where itype= " and the kind.
QString nextNumberStatement(int kind);

// "update tnum set num=" number " where itype=" kind.
QString saveNumberStatement(qint32 number, int kind);

// The counter text right-aligned in ten characters, every blank then turned into "0":
// "42" gives 0000000042; a text of ten or more characters keeps all of them.
QString padReceiptNumber(const QString& text);

// The integer conversion that SaveNumber applies to a number field: leading blanks, an
// optional sign and decimal digits (leading zeros allowed) within the 32-bit signed range.
// Anything else throws IntegerConversionError.
qint32 toInt32(const QString& text);

class IntegerConversionError : public std::runtime_error {
public:
    explicit IntegerConversionError(const QString& text);
};

// The receipt counters of tnum (GetNextNumber, SaveNumber), over a statement runner on the
// scratch query and a way to tell the cashier of a failure.
class ReceiptNumbering {
public:
    // Runs one statement on the scratch query (execute: as a command), as RunSql does.
    using RunStatement = std::function<StatementResult(const QString& statement, bool execute)>;
    // The named column of the scratch query's current row, as text.
    using ReadField = std::function<QString(const QString& column)>;
    using ShowMessage = std::function<void(const QString& text)>;

    ReceiptNumbering(RunStatement run, ReadField read, ShowMessage show);

    // The next receipt number of a kind as ten-digit text; "自动编号失败" and the empty text
    // when it cannot be read.
    QString next(int kind) const;

    // Records a used receipt number as the counter of the kind. A text that is no 32-bit whole
    // number throws IntegerConversionError before any statement runs; a failed update says
    // "更新编号失败".
    void save(const QString& numberText, int kind) const;

private:
    RunStatement m_run;
    ReadField m_read;
    ShowMessage m_show;
};

} // namespace store
