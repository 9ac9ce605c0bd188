#pragma once

#include "receipts/settlement.h"
#include "receipts/shift.h"
#include "widgets/page.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace receipts {
class Desk;
}

namespace records {

// ts7, "交班结账": the shift of the cashier on duty (without accounts, everything not yet
// settled), the expected cash, the counted cash and its difference, and "结账", which stores
// the settlement for good and prints it from jz.fr3; below, the settlements made, each
// printed again unchanged by "补打结账单".
class SettlementPage : public widgets::Page {
    Q_OBJECT
public:
    explicit SettlementPage(receipts::Desk& desk, QWidget* parent = nullptr);

    // "统计": reads the shift and the settlements made again.
    void refresh();
    // "结账": checks the counted cash and the note, asks, settles and prints.
    void btnjzsettleClick();
    // "补打结账单": prints the chosen settlement as it was made.
    void btnjzreprintClick();

    const receipts::Shift& shift() const { return m_shift; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showShift();
    void showDifference();
    void showSettlements();
    void print(const receipts::Settlement& settlement);

    receipts::Desk& m_desk;
    QLabel* m_cashier;
    QTableWidget* m_lines;
    QLabel* m_expected;
    QLineEdit* m_cash;
    QLabel* m_difference;
    QLineEdit* m_note;
    QTableWidget* m_made;
    QList<QWidget*> m_right; // the count's controls, kept at the right edge
    receipts::Shift m_shift;
    QList<receipts::Settlement> m_settlements;
};

} // namespace records
