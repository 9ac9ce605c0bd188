#include "receipts/receiptprint.h"

#include "printing/reportcomponent.h"
#include "receipts/templatefill.h"

namespace receipts {

bool loadReceiptTemplate(printing::ReportComponent& report, const ReceiptKind& kind) {
    return prepareTemplate(report, QString::fromLatin1(kind.templateFile), kind.templateObjects());
}

QString receiptDocumentName(const ReceiptKind& kind, const ReceiptValues& values,
                            const QString& mark) {
    QString name = QString::fromUtf8(kind.name) + QStringLiteral("收据");
    if (const ReceiptField* number = kind.byRole(FieldRole::Number))
        name += QLatin1Char('-') + values.value(kind.indexOf(*number)).trimmed();
    return mark.isEmpty() ? name : name + QLatin1Char('-') + mark;
}

QString cashierLine(const QString& cashierName) {
    return cashierName.isEmpty() ? QString() : QStringLiteral("收款员：") + cashierName;
}

void showReceipt(printing::ReportComponent& report, const ReceiptKind& kind,
                 const ReceiptValues& values, bool reprint, const QString& cashierName) {
    showMarkedReceipt(report, kind, values, reprint ? reprintMark : QString(), cashierName);
}

void showMarkedReceipt(printing::ReportComponent& report, const ReceiptKind& kind,
                       const ReceiptValues& values, const QString& mark,
                       const QString& cashierName) {
    std::vector<Fill> fills = templateFills(kind, values);
    fills.emplace_back(reprintObject, mark);
    fills.emplace_back(cashierObject, cashierLine(cashierName));
    fillTemplate(report, fills);
    report.setDocumentName(receiptDocumentName(kind, values, mark));
    report.ShowReport();
}

} // namespace receipts
