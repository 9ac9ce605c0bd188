/*
 * Carries out the three actions a cashier takes on a receipt shown in a search grid: reprint, void
 * and refund. Each reads the stored receipt again before acting and refuses with a message when it
 * is void, gone, settled or no longer what the grid shows; the private helpers share those reads
 * and messages. Void and refund first get approval through receipts::voidApproval for the cashier
 * stored on the receipt. In each action the store write comes after every check and every
 * question, and printing comes only after that write succeeded.
 */
#include "records/receiptactions.h"

#include "printing/reportcomponent.h"
#include "receipts/cashierdialogs.h"
#include "receipts/desk.h"
#include "receipts/receiptkinds.h"
#include "receipts/receiptprint.h"
#include "receipts/refund.h"
#include "records/refunddialog.h"
#include "store/accounts.h"
#include "store/clock.h"
#include "store/literals.h"
#include "store/receiptlog.h"
#include "widgets/dialogs.h"

namespace records {

namespace {

// A void receipt is told, and so is a store that cannot say; true when it may be printed.
bool mayReprint(const receipts::ReceiptKind& kind, store::ReceiptConnection& connection, qint64 id,
                const QString& number) {
    // An empty optional means the store could not answer; reprint refuses then, unlike the void,
    // which goes on and lets its own store call report a void receipt.
    const std::optional<bool> voided = store::isVoid(connection, kind.itype, id);
    if (!voided) {
        widgets::showMessage(QStringLiteral("补打失败：无法读取作废记录"));
        return false;
    }
    if (*voided) {
        widgets::showMessage(QStringLiteral("收据 %1 已作废，不能补打").arg(number));
        return false;
    }
    return true;
}

// The 工号 of the cashier who stored a receipt (empty when none, or when the store cannot say:
// the action that follows reads the store again and tells its failure).
QString storedCashier(const receipts::ReceiptKind& kind, store::ReceiptConnection& connection,
                      qint64 id) {
    QString error;
    // Only the sky column is read and the error is dropped, so a failed read and a missing row
    // both give the empty text.
    const std::optional<QStringList> row = store::storedRow(
        connection, QString::fromLatin1(kind.table), {QStringLiteral("sky")}, id, &error);
    return row ? row->value(0) : QString();
}

QString settledMessage(const QString& number) {
    return QStringLiteral("收据 %1 已结账，不能作废，请办理退费").arg(number);
}

QString changedMessage(const QString& number) {
    return QStringLiteral("收据 %1 已在别处改变，请重新查询").arg(number);
}

// Whether the stored row of a kind still holds the shown receipt.
bool holdsShown(const receipts::ReceiptKind& kind, const QStringList& stored,
                const store::ShownReceipt& shown) {
    // Each field is found in the stored row by its column's place in storedColumns; a role or
    // column the kind lacks, or a column not read, gives the empty text, which sameReceipt then
    // compares with the shown number, name and total.
    const QStringList columns = kind.storedColumns();
    const auto text = [&](const receipts::ReceiptField* field) {
        return field ? stored.value(columns.indexOf(QLatin1String(field->column))) : QString();
    };
    return store::sameReceipt(shown, text(kind.byRole(receipts::FieldRole::Number)),
                              text(kind.byColumn(QStringLiteral("name"))),
                              text(kind.byRole(receipts::FieldRole::Total)));
}

} // namespace

void reprintReceipt(const receipts::ReceiptKind& kind, receipts::Desk& desk,
                    const store::ShownReceipt& shown) {
    const qint64 id = shown.id;
    const QString& number = shown.number;
    store::ReceiptConnection& connection = desk.connection();
    printing::ReportComponent& report = desk.report();
    if (widgets::askYesNo(QStringLiteral("补打收据 %1?").arg(number)) != QMessageBox::Yes)
        return;
    if (!mayReprint(kind, connection, id, number))
        return;
    QString error;
    const std::optional<QStringList> stored = store::storedRow(
        connection, QString::fromLatin1(kind.table), kind.storedColumns(), id, &error);
    // An empty error means the read worked and found no row; otherwise the read itself failed and
    // its error is shown.
    if (!stored) {
        widgets::showMessage(error.isEmpty() ? QStringLiteral("收据 %1 已不在数据库中").arg(number)
                                             : QStringLiteral("补打失败：%1").arg(error));
        return;
    }
    if (!holdsShown(kind, *stored, shown)) {
        widgets::showMessage(changedMessage(number));
        return;
    }
    const receipts::ReceiptValues values = receipts::storedValues(kind, *stored);
    // The template is loaded before the reprint is recorded, so a template that cannot load leaves
    // no record of a print that never happened.
    if (!receipts::loadReceiptTemplate(report, kind))
        return;
    // recordReprint returns the empty text on success; printing follows only a recorded reprint.
    if (const QString failed =
            store::recordReprint(connection, kind.itype, id, number, desk.clock().now(),
                                 desk.cashierCode(), desk.signer());
        !failed.isEmpty()) {
        widgets::showMessage(QStringLiteral("补打无法记录，没有打印：%1").arg(failed));
        return;
    }
    // The reprint names the cashier who took the money, as its first print did.
    const QString cashier = storedCashier(kind, connection, id);
    // The stored cashier's account name is printed, falling back to the stored code itself when no
    // account matches (empty when the store could not say).
    const std::optional<store::Account> account = store::accountOfCode(connection, cashier);
    receipts::showReceipt(report, kind, values, true, account ? account->name : cashier,
                          receipts::storedSeal(connection, kind.itype, id));
}

QString voidReasonRefusal(const QString& reason) {
    // Checks run in order and the first that fails is the one told: empty, not storable, an
    // invisible or direction-changing character, then length. The length is QString::size, counted
    // in UTF-16 units, so a character outside the Basic Multilingual Plane counts as two; 201
    // units give "作废原因最多 200 个字".
    if (reason.isEmpty())
        return QStringLiteral("请填写作废原因");
    if (!store::isStorableText(reason))
        return QStringLiteral("作废原因含有无法保存的字符");
    if (const QString invisible = store::invisibleCharacter(reason); !invisible.isEmpty())
        return QStringLiteral("作废原因含有看不见或改变文字方向的字符（%1）").arg(invisible);
    if (reason.size() > voidReasonLength)
        return QStringLiteral("作废原因最多 %1 个字").arg(voidReasonLength);
    return {};
}

bool voidReceiptWithReason(const receipts::ReceiptKind& kind, receipts::Desk& desk,
                           const store::ShownReceipt& shown) {
    const qint64 id = shown.id;
    const QString& number = shown.number;
    store::ReceiptConnection& connection = desk.connection();
    // Another cashier's receipt needs a 管理员, asked before anything else.
    const std::optional<QString> approvedBy =
        receipts::voidApproval(desk, storedCashier(kind, connection, id));
    if (!approvedBy)
        return false;
    // A store that cannot say is taken as not void here; voidReceipt reports AlreadyVoid itself if
    // it is.
    if (store::isVoid(connection, kind.itype, id).value_or(false)) {
        widgets::showMessage(QStringLiteral("收据 %1 已作废").arg(number));
        return false;
    }
    // A settled receipt is told before its reason is asked (and again refused in the void's
    // own transaction, should a settlement come in meanwhile).
    QString error;
    // Only a read that returns a row with a non-empty jzh refuses here; a failed read goes on to
    // the reason.
    if (const std::optional<QStringList> settled = store::storedRow(
            connection, QString::fromLatin1(kind.table), {QStringLiteral("jzh")}, id, &error);
        settled && !settled->value(0).isEmpty()) {
        widgets::showMessage(settledMessage(number));
        return false;
    }
    QString reason;
    // Only cancelling leaves without voiding; each refused reason is told and asked for again, and
    // the trimmed text is what gets stored.
    for (;;) {
        const std::optional<QString> typed = widgets::askText(
            QStringLiteral("作废"), QStringLiteral("作废收据 %1 的原因：").arg(number));
        if (!typed)
            return false;
        reason = typed->trimmed();
        const QString refusal = voidReasonRefusal(reason);
        if (refusal.isEmpty())
            break;
        widgets::showMessage(refusal);
    }
    // The shown receipt goes along with the void, and Changed is one of the outcomes told below;
    // the cashier's code, the approver and the signer are recorded with it.
    const store::VoidOutcome outcome = store::voidReceipt(
        connection, kind.itype, QString::fromLatin1(kind.table), id, reason, desk.clock().now(),
        &shown, {desk.cashierCode(), *approvedBy, desk.signer()});
    switch (outcome.result) {
    case store::VoidOutcome::Voided:
        return true;
    case store::VoidOutcome::AlreadyVoid:
        widgets::showMessage(QStringLiteral("收据 %1 已作废").arg(number));
        return false;
    case store::VoidOutcome::Missing:
        widgets::showMessage(QStringLiteral("收据 %1 已不在数据库中").arg(number));
        return false;
    case store::VoidOutcome::Changed:
        widgets::showMessage(changedMessage(number));
        return false;
    case store::VoidOutcome::Settled:
        widgets::showMessage(settledMessage(number));
        return false;
    case store::VoidOutcome::Failed:
        break;
    }
    widgets::showMessage(QStringLiteral("作废失败：%1").arg(outcome.error));
    return false;
}

bool refundReceiptWithDialog(const receipts::ReceiptKind& kind, receipts::Desk& desk,
                             const store::ShownReceipt& shown) {
    store::ReceiptConnection& connection = desk.connection();
    const std::optional<QString> approvedBy =
        receipts::voidApproval(desk, storedCashier(kind, connection, shown.id));
    if (!approvedBy)
        return false;
    const receipts::Refundable what =
        receipts::refundable(connection, kind, shown.id, shown.number);
    if (!what.refusal.isEmpty()) {
        widgets::showMessage(what.refusal);
        return false;
    }
    // Unlike holdsShown, the fields are found in the refundable values by the kind's own field
    // order (indexOf), not by stored column names.
    const auto text = [&](const receipts::ReceiptField* field) {
        return field ? what.values.value(kind.indexOf(*field)) : QString();
    };
    if (!store::sameReceipt(shown, text(kind.byRole(receipts::FieldRole::Number)),
                            text(kind.byColumn(QStringLiteral("name"))),
                            text(kind.byRole(receipts::FieldRole::Total)))) {
        widgets::showMessage(changedMessage(shown.number));
        return false;
    }
    RefundDialog dialog(kind, shown.number, what);
    if (widgets::runModal(dialog) != QDialog::Accepted)
        return false;
    printing::ReportComponent& report = desk.report();
    // The template is loaded before the refund is stored, so a template that cannot load stores
    // nothing.
    if (!receipts::loadReceiptTemplate(report, kind))
        return false;
    const receipts::RefundOutcome refund = receipts::storeRefund(
        desk, kind, shown.id, shown.number, what, dialog.amounts(), dialog.reason());
    if (!refund.error.isEmpty()) {
        widgets::showMessage(refund.error);
        return false;
    }
    // The refund receipt prints with desk.cashierName() and desk.lastSeal(), unlike the reprint,
    // which prints the stored cashier and the stored seal of the receipt.
    receipts::showMarkedReceipt(report, kind, refund.values, receipts::refundMark,
                                desk.cashierName(), desk.lastSeal());
    return true;
}

} // namespace records
