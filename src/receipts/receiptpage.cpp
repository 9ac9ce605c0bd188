/*
 * Builds one receipt page from its kind's field table and runs the save-and-print sequence for it.
 * The constructor makes the framed panel and the two key filters, and gives m_controls one null
 * slot per field. Subclasses then register each control through own, which files it at its field's
 * index, adds it to the made order, and attaches the key rule its role calls for. values reads one
 * text per field back in kind order. resetForNextReceipt walks the made order. saveAndPrint
 * checks, stores, renumbers and previews, using m_proposedNumber from proposeNumber and
 * m_lastStored to catch a repeat.
 */
#include "receipts/receiptpage.h"

#include "printing/reportcomponent.h"
#include "receipts/desk.h"
#include "receipts/receiptprint.h"
#include "store/numbering.h"
#include "store/storedvalues.h"
#include "widgets/amountkeyfilter.h"
#include "widgets/amounttext.h"
#include "widgets/dialogs.h"
#include "widgets/fittext.h"
#include "widgets/focusmove.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>

namespace receipts {

namespace {

// A QDateEdit is none of these three types and gets an empty string, which is why valueOf reads
// dates itself.
QString displayedText(const QWidget* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* cell = qobject_cast<const QLabel*>(control))
        return cell->text();
    if (const auto* choice = qobject_cast<const QComboBox*>(control))
        return choice->currentText();
    return {};
}

} // namespace

// Each slot of m_controls stays null until its field's control is owned, so controlOf on an
// unregistered field gives null.
ReceiptPage::ReceiptPage(const ReceiptKind& kind, Desk& desk, QWidget* parent)
    : widgets::Page(QString::fromLatin1(kind.pageName), parent), m_kind(kind), m_desk(desk),
      m_panel(new QFrame(this)), m_enterMovesFocus(new widgets::EnterMovesFocus(this)),
      m_amountKeys(new widgets::AmountKeyFilter(this)),
      m_controls(qsizetype(kind.fields.size()), nullptr) {
    m_panel->setObjectName(QString::fromLatin1(kind.panelName));
    // The style draws the panel as the paper receipt.
    m_panel->setProperty("receiptPanel", true);
    m_panel->setFrameShape(QFrame::Box);
    m_panel->setFrameShadow(QFrame::Plain);
    // This is the designed position; resizeEvent moves the panel from there on every resize.
    m_panel->setGeometry(panelLeft, panelTop, panelWidth, panelHeight);
}

// The control's object name must be the control name of one of the kind's fields, or the program
// stops; set the name before calling own.
void ReceiptPage::ownControl(QWidget* control) {
    const ReceiptField* field = m_kind.byControl(control->objectName());
    if (!field)
        qFatal("%s is no field of its receipt kind", qPrintable(control->objectName()));
    // The slot comes from the kind's field order, whatever order the controls are made in;
    // m_madeOrder keeps the making order for the reset.
    m_controls[m_kind.indexOf(*field)] = control;
    m_madeOrder << control;
    // Fee and amount controls get the amount key filter, and keepTextWhole when they are line
    // edits. Number, text, date and days controls get Enter-moves-focus. Total and capitals get
    // their type fitted only when they are labels.
    switch (field->role) {
    case FieldRole::Fee:
    case FieldRole::Amount:
        m_amountKeys->watch(control);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            widgets::keepTextWhole(edit);
        break;
    case FieldRole::Number:
    case FieldRole::Text:
    case FieldRole::Date:
    case FieldRole::Days:
        m_enterMovesFocus->watch(control);
        break;
    case FieldRole::Total:
    case FieldRole::Capitals:
        if (auto* cell = qobject_cast<QLabel*>(control))
            widgets::fitText(cell);
        break;
    }
}

QWidget* ReceiptPage::control(const QString& name) const {
    const ReceiptField* field = m_kind.byControl(name);
    return field ? controlOf(*field) : nullptr;
}

QWidget* ReceiptPage::controlOf(const ReceiptField& field) const {
    return m_controls[m_kind.indexOf(field)];
}

// The byRole result is dereferenced, so the kind must have a field of that role; a control that is
// not a label gives null.
QLabel* ReceiptPage::cellOf(FieldRole role) const {
    return qobject_cast<QLabel*>(controlOf(*m_kind.byRole(role)));
}

QLineEdit* ReceiptPage::numberField() const {
    return qobject_cast<QLineEdit*>(controlOf(*m_kind.byRole(FieldRole::Number)));
}

QWidget* ReceiptPage::firstField() const {
    return numberField();
}

// When parsing throws, -1 is stored, and saveAndPrint's comparison then reports the typed number
// as not the proposed one.
void ReceiptPage::proposeNumber(const QString& number) {
    // A number that cannot be read (numbering failed) proposes nothing.
    try {
        m_proposedNumber = store::parseReceiptNumber(number);
    } catch (const store::IntegerConversionError&) {
        m_proposedNumber = -1;
    }
    // Writing only on a change keeps an equal proposal from firing the field's change handlers.
    if (numberField()->text() != number)
        numberField()->setText(number);
}

// Every Date field's control must be a QDateEdit, since the cast result is used unchecked.
void ReceiptPage::setDates(const QDate& date) {
    for (const ReceiptField* field : m_kind.allOf(FieldRole::Date))
        qobject_cast<QDateEdit*>(controlOf(*field))->setDate(date);
}

// Dates are read as storedDatePattern text, not as the picker displays them; every other control
// gives its displayed text.
QString ReceiptPage::valueOf(const ReceiptField& field, const QWidget* control) const {
    if (field.role == FieldRole::Date)
        return qobject_cast<const QDateEdit*>(control)->date().toString(store::storedDatePattern);
    return displayedText(control);
}

// Index i of the result belongs to kind.fields[i], which is what indexOf and the receipt record
// functions rely on.
ReceiptValues ReceiptPage::values() const {
    ReceiptValues values;
    for (const ReceiptField& field : m_kind.fields)
        values << valueOf(field, controlOf(field));
    return values;
}

// Only fee fields count towards the total; amount fields are left out of it.
void ReceiptPage::showTotal() {
    QStringList fees;
    for (const ReceiptField* fee : m_kind.allOf(FieldRole::Fee))
        fees << displayedText(controlOf(*fee));
    const widgets::ShownTotal total = widgets::totalOf(fees);
    setCellText(FieldRole::Total, total.figures);
    setCellText(FieldRole::Capitals, total.capitals);
}

void ReceiptPage::setCellText(FieldRole role, const QString& text) {
    QLabel* cell = cellOf(role);
    cell->setText(text);
    widgets::fitText(cell);
}

// A kind without a cashier control, or whose cashier control is not a line edit, ignores the name.
void ReceiptPage::takeCashier(const QString& name) {
    if (!m_kind.cashierControl)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(control(QString::fromLatin1(m_kind.cashierControl))))
        edit->setText(name);
}

// Combo boxes go back to entry 0, with the edit text set as well for editable ones. Text and days
// line edits are emptied, and fee and amount edits set to "0.00". Number, date and display fields
// are skipped. The cashier field is kept while someone is on duty.
void ReceiptPage::resetForNextReceipt() {
    for (QWidget* made : m_madeOrder) {
        // A choice goes back to its first entry (the payment method to 现金).
        if (auto* choice = qobject_cast<QComboBox*>(made)) {
            if (choice->currentText() != choice->itemText(0)) {
                choice->setCurrentIndex(0);
                choice->setEditText(choice->itemText(0));
            }
            continue;
        }
        auto* edit = qobject_cast<QLineEdit*>(made);
        if (!edit)
            continue;
        if (m_desk.onDuty() && m_kind.cashierControl &&
            edit->objectName() == QLatin1String(m_kind.cashierControl))
            continue;
        QString target;
        // The lookup uses the same object name ownControl registered the edit under.
        switch (m_kind.byControl(edit->objectName())->role) {
        case FieldRole::Text:
        case FieldRole::Days:
            break;
        case FieldRole::Fee:
        case FieldRole::Amount:
            target = QStringLiteral("0.00");
            break;
        default:
            continue;
        }
        if (edit->text() != target)
            edit->setText(target);
    }
    // The display cells are reset after the loop, because the change handlers of the fee fields
    // run during it.
    setCellText(FieldRole::Total, QStringLiteral("0.00"));
    setCellText(FieldRole::Capitals, QString());
}

void ReceiptPage::saveAndPrint() {
    // A desk that logs cashiers in but has nobody on duty asks for a log-in instead of saving.
    if (!m_desk.onDuty() && m_desk.logsCashiersIn()) {
        widgets::showMessage(QStringLiteral("本收费台需要收费员登录后才能收费"));
        emit logInRequested();
        return;
    }
    if (widgets::askYesNo(QStringLiteral("确定要打印吗?")) == QMessageBox::No)
        return;
    // The subclass hooks run after the confirmation: acceptEntries may stop the save, and
    // completeEntries fills in entries before values reads them.
    if (!acceptEntries())
        return;
    completeEntries();
    ReceiptValues receipt = values();
    const qsizetype numberAt = m_kind.indexOf(*m_kind.byRole(FieldRole::Number));
    // The number is blanked before the comparison, so a receipt equal to the last one stored
    // except for its number (42 then 43) still asks, with No as the default.
    ReceiptValues content = receipt;
    content[numberAt].clear();
    if (content == m_lastStored &&
        widgets::askYesNo(QStringLiteral("与上一张收据内容相同，确定再打印一张吗?"),
                          QMessageBox::No) != QMessageBox::Yes)
        return;

    // Everything that could fail after the row is stored is checked first, so a failure
    // never leaves a stored receipt without its print.
    if (const std::optional<SaveRefusal> refusal = saveRefusal(m_kind, receipt)) {
        // Only conversion refusals use the standard error box; the others use a plain message.
        if (refusal->errorBox)
            widgets::showStandardErrorBox(refusal->text);
        else
            widgets::showMessage(refusal->text);
        return;
    }
    printing::ReportComponent& report = m_desk.report();
    // The template is checked before anything is stored, so a missing template object never leaves
    // a stored receipt unprinted.
    if (!loadReceiptTemplate(report, m_kind))
        return;

    // The row and the counter in one transaction; the preview opens only after the commit.
    const qint64 number = store::parseReceiptNumber(receipt[numberAt]);
    // The flag tells the store whether the number is still the proposed one, which lets it take
    // the next free number when another desk took this one.
    const store::SaveOutcome outcome = m_desk.storeReceipt(
        receiptRow(m_kind, receipt), number, receipt[numberAt], number == m_proposedNumber);
    const QString padded = store::padReceiptNumber(QString::number(number));
    // For Failed, the message is chosen in this order: restoring, then unknown outcome, then
    // unreachable server, then the generic text.
    switch (outcome.result) {
    case store::SaveOutcome::Failed:
        widgets::showMessage(
            outcome.restoring
                ? QStringLiteral("另一台收费台正在恢复数据，收据没有保存，请稍后再打印")
            : outcome.unknown
                ? QStringLiteral("服务器连接中断，无法确认收据是否已经保存；服务器恢复后本收费台"
                                 "会自动查明并告知，在此之前请不要重新打印")
            : outcome.unreachable ? QStringLiteral("服务器无法连接，收据没有保存")
                                  : QStringLiteral("保存数据失败"));
        return;
    case store::SaveOutcome::Refused: // no check is given here
        widgets::showMessage(outcome.error);
        return;
    case store::SaveOutcome::NumberTaken:
        widgets::showMessage(QStringLiteral("票号 %1 已被使用，收据没有保存").arg(padded));
        return;
    case store::SaveOutcome::Stored:
        break;
    }
    // m_lastStored changes only after a successful store, so refused or failed saves do not count
    // as the last receipt.
    m_lastStored = content;
    // The number actually stored replaces the typed one, so the preview prints the stored number.
    if (outcome.renumbered) {
        receipt[numberAt] = outcome.numberText;
        widgets::showMessage(
            QStringLiteral("票号 %1 已被使用，本张收据改用 %2").arg(padded, outcome.numberText));
    }
    // The next number is proposed before the preview opens, since showReceipt returns only when
    // the preview is closed.
    proposeNumber(m_desk.nextNumber(m_kind.itype));

    showReceipt(report, m_kind, receipt, false, m_desk.cashierName(), m_desk.lastSeal());
}

// At width 1000, centreX = 418/837 ≈ 0.4994, so left = round(499.4 − 406) = 93. At height 700, top
// = 0.5 × 700 − 251 = 99. At the designed size this gives back 12 and 23.
void ReceiptPage::resizeEvent(QResizeEvent* event) {
    widgets::Page::resizeEvent(event);
    // The designed centre as a share of the designed page, applied to the present size.
    const double centreX = (panelLeft + panelWidth / 2.0) / designedPageWidth;
    const double centreY = (panelTop + panelHeight / 2.0) / designedPageHeight;
    const int left = qRound(centreX * width() - panelWidth / 2.0);
    const int top = qRound(centreY * height() - panelHeight / 2.0);
    m_panel->move(left, top);
}

} // namespace receipts
