#pragma once

#include "receipts/receiptrecord.h"
#include "widgets/page.h"

#include <QList>

class QFrame;
class QLabel;
class QLineEdit;

namespace widgets {
class AmountKeyFilter;
class EnterMovesFocus;
} // namespace widgets

namespace receipts {

class Desk;

// A receipt page: one framed panel drawn as the paper receipt, 812 x 502 pixels, placed 12
// pixels from the left and 23 from the top at the designed page size of 837 x 548. When the
// page is resized the panel keeps its size and its centre keeps its proportional position,
// so it stays centred.
//
// The page owns the controls of its kind's fields: each is registered with its field, which
// decides its key rule (Enter moves on; the amount key filter), what the reset does to it and
// how its value is read. Saving and printing is one sequence for every kind.
class ReceiptPage : public widgets::Page {
    Q_OBJECT
public:
    // The page and its panel take the names the kind gives them.
    ReceiptPage(const ReceiptKind& kind, Desk& desk, QWidget* parent = nullptr);

    const ReceiptKind& kind() const { return m_kind; }
    QFrame* panel() const { return m_panel; }
    // The control of a field of the kind, by the field's control name; null when the page has
    // none.
    QWidget* control(const QString& name) const;
    QLineEdit* numberField() const;
    // Where the cashier starts typing when the page opens: the number unless a page says
    // otherwise.
    virtual QWidget* firstField() const;
    // Shows the next number the program proposes (Desk::nextNumber) in the number field, only
    // when it differs. A save with that number still there takes the next free one should
    // another desk have stored it meanwhile.
    void proposeNumber(const QString& number);
    // Sets every date picker of the page.
    void setDates(const QDate& date);

    // The values of the receipt on the page, one per field of the kind.
    ReceiptValues values() const;

    // The total of the fee fields in figures and in capitals. A sum beyond the money range
    // throws before either display cell changes.
    void showTotal();

    // The cashier on duty logged in: the kind's cashier field (the inpatient 结算员) takes the
    // name, still editable.
    void takeCashier(const QString& name);

    // The page's part of "下一张": names and the days emptied (but the cashier field while a
    // cashier is on duty), amounts back to "0.00" (each
    // only when it differs, in the order the page made them, so their change handlers run as
    // typing would), the total cells cleared. The receipt number is left to the caller.
    void resetForNextReceipt();

    // Save and print: on a store that keeps accounts only with a cashier on duty; confirm,
    // check, store the row with its counter in one transaction,
    // propose the next number, fill the kind's template and show the preview.
    void saveAndPrint();

    static constexpr int designedPageWidth = 837;
    static constexpr int designedPageHeight = 548;
    static constexpr int panelLeft = 12;
    static constexpr int panelTop = 23;
    static constexpr int panelWidth = 812;
    static constexpr int panelHeight = 502;

signals:
    // "下一张" was pressed: both receipt pages are to be reset.
    void nextReceiptRequested();
    // A print found nobody on duty on a store that now keeps accounts (made meanwhile, or
    // unreadable when the desk started): a cashier is to log in first.
    void logInRequested();

protected:
    // Registers the control of a field (by its control name); returns the control.
    template <typename Control> Control* own(Control* control) {
        ownControl(control);
        return control;
    }
    // After the confirmation: whether the entries may be saved, asking or telling the cashier
    // why not; yes by default.
    virtual bool acceptEntries() { return true; }
    // Completes the entries before a save reads them; nothing by default.
    virtual void completeEntries() {}

    void resizeEvent(QResizeEvent* event) override;

private:
    void ownControl(QWidget* control);
    QWidget* controlOf(const ReceiptField& field) const;
    QLabel* cellOf(FieldRole role) const;
    // Writes a display cell (the total, the capitals), its type fitted to the text.
    void setCellText(FieldRole role, const QString& text);
    QString valueOf(const ReceiptField& field, const QWidget* control) const;

    const ReceiptKind& m_kind;
    Desk& m_desk;
    QFrame* m_panel;
    widgets::EnterMovesFocus* m_enterMovesFocus;
    widgets::AmountKeyFilter* m_amountKeys;
    // The controls of the kind's fields, in the kind's order; and in the order they were made.
    QList<QWidget*> m_controls;
    QList<QWidget*> m_madeOrder;
    qint64 m_proposedNumber = -1;
    // The last receipt this page stored, its number left blank: a receipt equal to it is
    // printed again only when the cashier confirms it (a second Enter on 打印 and 是).
    ReceiptValues m_lastStored;
};

} // namespace receipts
