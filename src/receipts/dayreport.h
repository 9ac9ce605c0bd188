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

// The cashier's day report (日结) over a range of days: for each kind, the receipts filed under
// those days (outpatients by their date, inpatients by their settlement date).
struct KindDay {
    const ReceiptKind* kind = nullptr;
    qint64 receipts = 0; // void ones included
    QString lowest;      // the lowest and the highest receipt number, as numbers compare
    QString highest;
    qint64 voided = 0;
    amounts::Money voidTotal = 0;
    // Over the receipts that are not void: the sum of each amount field, in the kind's order
    // (the fees, the total, the settlement amounts).
    std::vector<std::pair<const ReceiptField*, amounts::Money>> sums;
    amounts::Money total = 0;
    // The totals by the text of each of the kind's day groups, in the order first met.
    std::vector<std::pair<const ReceiptField*, QList<std::pair<QString, amounts::Money>>>> groups;
};

struct DayReport {
    QDate from;
    QDate to;
    std::vector<KindDay> kinds; // outpatient, inpatient
    amounts::Money grandTotal = 0;
};

// Adds up the receipts of the range in exact money (each stored amount read back as the
// decimal it prints as). Returns the store's text in *error when it fails.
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
