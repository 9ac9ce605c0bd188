#pragma once

#include "amounts/money.h"
#include "printing/filledobjects.h"
#include "receipts/receiptkinds.h"

#include <QDate>
#include <QList>
#include <QString>
#include <vector>

namespace store {
class ReceiptConnection;
}

namespace receipts {

// The cashier's day report (日结) over a range of days: the money that moved on those days.
// A receipt counts on the day it was printed (a receipt of an older store without its print
// time, on its typed date: outpatients' date, inpatients' settlement date); a void counts
// against the day it was made, whenever its receipt was printed; a refund is a receipt of its
// own day. So a day's report reads the same whatever is voided or refunded later.
struct KindDay {
    const ReceiptKind* kind = nullptr;
    qint64 receipts = 0; // printed in the range, refunds and those voided since included
    QString lowest;      // the lowest and the highest receipt number, as numbers compare
    QString highest;
    QStringList gaps;    // numbers within the range that no receipt holds
    qint64 moreGaps = 0; // gaps beyond those listed
    qint64 voided = 0;   // voids made in the range
    amounts::Money voidTotal = 0;
    qint64 refunds = 0;
    amounts::Money refundTotal = 0; // negative
    // The receipts printed less those voided in the range: the sum of each amount field, in
    // the kind's order (the fees, the total, the settlement amounts).
    std::vector<std::pair<const ReceiptField*, amounts::Money>> sums;
    amounts::Money total = 0;
    // The money that moved: the paid column less the deposit (an inpatient's balance).
    amounts::Money moved = 0;
    // The money moved by the text of each of the kind's day groups, in the order first met.
    std::vector<std::pair<const ReceiptField*, QList<std::pair<QString, amounts::Money>>>> groups;
};

struct DayReport {
    QDate from;
    QDate to;
    std::vector<KindDay> kinds; // outpatient, inpatient
    amounts::Money grandTotal = 0;
};

// The figures of the range in exact money, read from the store's day summaries (kept in whole
// fen with every receipt and void), so a range of years costs its days, not its receipts.
// Returns the store's text in *error when it fails.
DayReport computeDayReport(store::ReceiptConnection& connection, const QDate& from, const QDate& to,
                           QString* error);

// One line of the report as the page, the print and the export show it.
struct ReportLine {
    QString caption;
    QString value;
    bool heading = false;
    bool amount = false; // the value is a money amount

    bool operator==(const ReportLine&) const = default;
};
QList<ReportLine> reportLines(const DayReport& report);

// The day report's template and the objects the program fills in it.
inline const QString dayReportTemplate = QStringLiteral("rj.fr3");
printing::FilledObjects dayReportObjects();
// The fills of a report: the range, the captions and the values (one line each, so the two
// columns stay side by side), the moment printed.
std::vector<std::pair<QString, QString>> dayReportFills(const DayReport& report,
                                                        const QDateTime& printed);

} // namespace receipts
