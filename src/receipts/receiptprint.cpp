/*
 * Turns a receipt's values into a filled template preview. loadReceiptTemplate must run on the
 * report before showReceipt, as saveAndPrint does. showMarkedReceipt puts the kind's field fills
 * first, then adds the mark, cashier line, QR text and check-code line, names the document and
 * opens the preview. storedSeal reads a stored receipt's code and check code back so that a
 * reprint carries the same seal.
 */
#include "receipts/receiptprint.h"

#include "printing/reportcomponent.h"
#include "receipts/templatefill.h"
#include "store/ledger.h"
#include "store/storeerror.h"

namespace receipts {

bool loadReceiptTemplate(printing::ReportComponent& report, const ReceiptKind& kind) {
    return prepareTemplate(report, QString::fromLatin1(kind.templateFile), kind.templateObjects());
}

// A kind without a number field gets no number part; values.value gives an empty text when the
// index is out of range.
QString receiptDocumentName(const ReceiptKind& kind, const ReceiptValues& values,
                            const QString& mark) {
    QString name = QString::fromUtf8(kind.name) + QStringLiteral("收据");
    if (const ReceiptField* number = kind.byRole(FieldRole::Number))
        name += QLatin1Char('-') + values.value(kind.indexOf(*number)).trimmed();
    return mark.isEmpty() ? name : name + QLatin1Char('-') + mark;
}

// An empty name gives an empty text, so the template's cashier object prints blank.
QString cashierLine(const QString& cashierName) {
    return cashierName.isEmpty() ? QString() : QStringLiteral("收款员：") + cashierName;
}

// A receipt with no stored code, or any store error while reading, gives an empty seal, and the
// receipt still prints without one.
ReceiptSeal storedSeal(store::ReceiptConnection& connection, int kind, qint64 id) {
    try {
        const std::optional<store::ReceiptCode> code =
            store::storedReceiptCode(connection, kind, id);
        if (!code)
            return {};
        return {code->text(), store::storedCheckCode(connection, kind, id)};
    } catch (const store::StoreError&) {
        return {};
    }
}

QString checkCodeLine(const QString& checkCode) {
    return checkCode.isEmpty() ? QString() : QStringLiteral("校验码：") + checkCode;
}

void showReceipt(printing::ReportComponent& report, const ReceiptKind& kind,
                 const ReceiptValues& values, bool reprint, const QString& cashierName,
                 const ReceiptSeal& seal) {
    showMarkedReceipt(report, kind, values, reprint ? reprintMark : QString(), cashierName, seal);
}

void showMarkedReceipt(printing::ReportComponent& report, const ReceiptKind& kind,
                       const ReceiptValues& values, const QString& mark, const QString& cashierName,
                       const ReceiptSeal& seal) {
    std::vector<Fill> fills = templateFills(kind, values);
    // The extra fills come after the kind's own fills; on a first print the mark is empty, which
    // blanks the reprint object.
    fills.emplace_back(reprintObject, mark);
    fills.emplace_back(cashierObject, cashierLine(cashierName));
    fills.emplace_back(qrObject, seal.code);
    fills.emplace_back(checkCodeObject, checkCodeLine(seal.checkCode));
    fillTemplate(report, fills);
    report.setDocumentName(receiptDocumentName(kind, values, mark));
    report.ShowReport();
}

} // namespace receipts
