/*
 * Builds the inpatient receipt page on the panel supplied by ReceiptPage and wires its edits to
 * small handlers. The constructor places every caption, edit, picker and cell at fixed pixel
 * positions, takes each fee's caption and control name from the receipt kind, and then chains the
 * tab order. The handlers keep three derived edits current: the total, which changes whenever a
 * fee edit changes; the refund, which changes when either settlement amount changes; and the
 * length of stay, which changes when either hospital date changes. Before storing, acceptEntries
 * and completeEntries check and tidy what was typed. Printing itself goes through saveAndPrint in
 * the base class.
 */
#include "receipts/inpatientpage.h"

#include "receipts/cells.h"
#include "widgets/amounttext.h"
#include "widgets/controls.h"
#include "widgets/datepicker.h"
#include "widgets/dialogs.h"
#include "widgets/fonts.h"
#include "widgets/guard.h"
#include "widgets/heading.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace receipts {

namespace {

// Grid rows are 40 pixels high and start at y 90. For example, rowY(2) is 90 + 2 × 40 = 170. The
// grid's right edge is x 801, and edits that end at the right edge take their width from it.
constexpr int gridTop = 90, rowHeight = 40, gridRight = 801;
constexpr int rowY(int row) {
    return gridTop + row * rowHeight;
}
// The four column pairs: item caption and amount. The fees fill them column by column, four
// to a column, in the kind's order; the last two pairs of the fourth column stay blank.
constexpr int pairX[] = {11, 210, 409, 608};
// The fourth caption is 6 pixels narrower, so that pair ends at 608 + 78 + 115 = 801, which is
// gridRight. The first three pairs each take 84 + 115 = 199 pixels, which is the step between
// pairX entries.
constexpr int captionWidth[] = {84, 84, 84, 78};
constexpr int amountWidth = 115;
// The number of fee rows in each column. A fee's slot index is column × feeRows + row.
constexpr int feeRows = 4;

QString captionOf(const ReceiptField* field) {
    return QString::fromUtf8(field->caption);
}

// Places a bare date picker in the 19-point UI font at the given rectangle. The footer's
// settlement date uses it directly.
widgets::DatePicker* placePicker(QWidget* parent, const QString& name, int x, int y, int w, int h) {
    auto* picker = new widgets::DatePicker(name, parent);
    picker->setFont(widgets::uiFont(19));
    picker->setGeometry(x, y, w, h);
    return picker;
}

// Draws an empty cell, then puts the picker 4 pixels in from the cell's top-left corner, 7 pixels
// narrower and 7 pixels shorter. For the admission cell at x 111 with width 189, the picker spans
// x 115 to 297.
widgets::DatePicker* placePickerInCell(QWidget* parent, const QString& name, int x, int y, int w,
                                       int h) {
    placeCell(parent, QString(), x, y, w, h);
    return placePicker(parent, name, x + 4, y + 4, w - 7, h - 7);
}

} // namespace

InpatientPage::InpatientPage(Desk& desk, QWidget* parent)
    : ReceiptPage(inpatientKind(), desk, parent) {
    QFrame* p = panel();
    const ReceiptKind& k = kind();
    // Looks up a control's caption in the kind. It assumes the kind has a field for that control
    // name, because the result is dereferenced without a null check.
    auto caption = [&k](const char* control) { return captionOf(k.byControl(control)); };

    // Title line: the number at the left, the title, the two buttons at the right.
    widgets::placeLabel(p, caption("EDtzyno"), 11, 10, 44, 32);
    // Each placed input goes through own(). Later lookups by name, through control(), edit() and
    // dateOf(), depend on the names given here.
    QLineEdit* number = own(widgets::placeEdit(p, QStringLiteral("EDtzyno"), 55, 10, 150, 32));
    widgets::placeHeading(p, QStringLiteral("住院费用收据"), 230, 6, 352, 44, 29);

    // Header line.
    widgets::placeLabel(p, caption("EDtzyh"), 11, 52, 80, 32);
    QLineEdit* zyh = own(widgets::placeEdit(p, QStringLiteral("EDtzyh"), 91, 52, 130, 32));
    widgets::placeLabel(p, caption("EDtzyname"), 236, 52, 60, 32);
    QLineEdit* name = own(widgets::placeEdit(p, QStringLiteral("EDtzyname"), 294, 52, 140, 32));
    widgets::placeLabel(p, caption("EDtzydw"), 450, 52, 60, 32);
    QLineEdit* dw =
        own(widgets::placeEdit(p, QStringLiteral("EDtzydw"), 508, 52, gridRight - 508, 32));

    // Date row: admission, discharge, length of stay.
    placeCell(p, caption("dtpzyrq"), 11, rowY(0), 100, rowHeight);
    // In row 0, the admission and discharge pickers sit inside cells. Their change handler
    // recomputes the length of stay in the EDtzyts edit at the right.
    auto* admitted =
        own(placePickerInCell(p, QStringLiteral("dtpzyrq"), 111, rowY(0), 189, rowHeight));
    placeCell(p, caption("dtpcyrq"), 300, rowY(0), 100, rowHeight);
    auto* discharged =
        own(placePickerInCell(p, QStringLiteral("dtpcyrq"), 400, rowY(0), 190, rowHeight));
    placeCell(p, caption("EDtzyts"), 590, rowY(0), 96, rowHeight);
    QLineEdit* days = own(placeCellEdit(p, QStringLiteral("EDtzyts"), QStringLiteral("0"), 686,
                                        rowY(0), gridRight - 686, rowHeight, Qt::AlignRight, 24));

    // Column headers and the fee grid, made row by row.
    for (int c = 0; c < 4; ++c) {
        placeCell(p, QStringLiteral("项  目"), pairX[c], rowY(1), captionWidth[c], rowHeight);
        placeCell(p, QStringLiteral("金     额"), pairX[c] + captionWidth[c], rowY(1), amountWidth,
                  rowHeight);
    }
    // Fees are laid out column by column, not row by row. With feeRows 4, slot 6 is column 1, row
    // 2, so the seventh fee goes in the second column's third row. Slots beyond the kind's fee
    // count get a blank caption cell and a blank amount cell, which keeps the grid lines whole.
    const QList<const ReceiptField*> fees = k.allOf(FieldRole::Fee);
    for (int r = 0; r < feeRows; ++r) {
        for (int c = 0; c < 4; ++c) {
            const qsizetype at = c * feeRows + r;
            const ReceiptField* fee = at < fees.size() ? fees[at] : nullptr;
            const int y = rowY(2 + r);
            placeCell(p, fee ? captionOf(fee) : QString(), pairX[c], y, captionWidth[c], rowHeight);
            if (fee)
                own(placeCellEdit(p, QString::fromLatin1(fee->control), QStringLiteral("0.00"),
                                  pairX[c] + captionWidth[c], y, amountWidth, rowHeight,
                                  Qt::AlignRight, 24));
            else
                placeCell(p, QString(), pairX[c] + captionWidth[c], y, amountWidth, rowHeight);
        }
    }

    // Total row: capitals over the second pair and the third caption, figures at the right.
    const ReceiptField* capitals = k.byRole(FieldRole::Capitals);
    // The capitals caption fills from x 11 to the second pair's start. The display then runs from
    // x 210 to the end of the third caption: 409 + 84 − 210 = 283 pixels wide.
    placeCell(p, captionOf(capitals), 11, rowY(6), pairX[1] - 11, rowHeight);
    own(placeDisplayCell(p, QString::fromLatin1(capitals->control), QString(), pairX[1], rowY(6),
                         pairX[2] + captionWidth[2] - pairX[1], rowHeight, Qt::AlignHCenter, 19));
    const ReceiptField* total = k.byRole(FieldRole::Total);
    // The total's caption takes the third amount column (x 493, 115 wide). Its figures take the
    // whole fourth pair, from 608 to 801.
    placeCell(p, captionOf(total), pairX[2] + captionWidth[2], rowY(6), amountWidth, rowHeight);
    own(placeDisplayCell(p, QString::fromLatin1(total->control), QStringLiteral("0.00"), pairX[3],
                         rowY(6), gridRight - pairX[3], rowHeight, Qt::AlignHCenter, 24));

    // Settlement block: 结 over 算, the three amounts and the payment method, the stamp cell.
    placeCell(p, QStringLiteral("结\n算"), 11, rowY(7), 40, 2 * rowHeight);
    // Each settlement field gets its caption in row 7 and its edit directly below in row 8. An
    // amount field starts at "0.00", and any other field, such as the payment method, starts
    // empty.
    const struct {
        const char* control;
        int x, w;
        Qt::Alignment alignment;
    } settlement[] = {{"ysk", 51, 100, Qt::AlignRight},
                      {"yjk", 151, 100, Qt::AlignRight},
                      {"ytk", 251, 100, Qt::AlignRight},
                      {"zffs", 351, 120, Qt::AlignHCenter}};
    for (const auto& s : settlement) {
        const ReceiptField* field = k.byControl(s.control);
        placeCell(p, captionOf(field), s.x, rowY(7), s.w, rowHeight);
        own(placeCellEdit(p, QString::fromLatin1(s.control),
                          field->isAmount() ? QStringLiteral("0.00") : QString(), s.x, rowY(8), s.w,
                          rowHeight, s.alignment, 24));
    }
    // The stamp cell is two rows tall, matching the "结算" cell, and fills from x 471 to the grid's
    // right edge.
    placeCell(p, QStringLiteral("收讫印"), 471, rowY(7), gridRight - 471, 2 * rowHeight,
              Qt::AlignLeft | Qt::AlignVCenter);

    // Footer line.
    widgets::placeLabel(p, caption("dtpjsrq"), 11, 458, 100, 32);
    // The footer sits at y 458, just below the grid, which ends at rowY(9) = 450.
    auto* settled = own(placePicker(p, QStringLiteral("dtpjsrq"), 111, 458, 200, 32));
    widgets::placeLabel(p, caption("jsy"), 450, 458, 80, 32);
    QLineEdit* jsy = own(widgets::placeEdit(p, QStringLiteral("jsy"), 528, 458, 160, 32));

    QPushButton* print = widgets::placeButton(p, QStringLiteral("btnPrintzy"),
                                              QStringLiteral("打印"), 712, 10, 86, 34);
    QPushButton* next = widgets::placeButton(p, QStringLiteral("btnzynext"),
                                             QStringLiteral("下一张"), 620, 10, 86, 34);

    // The cashier's tab order: the fees in the kind's order, the settlement date before the
    // admission date, the discharge date after "打印".
    QList<QWidget*> order{number, zyh, name, dw, days};
    for (const ReceiptField* fee : fees)
        order << control(QString::fromLatin1(fee->control));
    order << edit("ysk") << edit("yjk") << edit("ytk") << edit("zffs") << settled << admitted << jsy
          << print << discharged << next;
    // setTabOrder is applied to each neighbouring pair, which links the list into one chain from
    // the number edit through to "下一张".
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    for (const ReceiptField* fee : fees)
        connect(edit(fee->control), &QLineEdit::textChanged, this,
                widgets::guard([this] { cwfChange(); }));
    // The refund depends on both the advance and the amount due, so a change to either one
    // recomputes ytk. Edits to ytk itself trigger nothing.
    for (QLineEdit* settle : {edit("ysk"), edit("yjk")})
        connect(settle, &QLineEdit::textChanged, this, widgets::guard([this] { yskChange(); }));
    for (widgets::DatePicker* picker : {admitted, discharged})
        connect(picker, &QDateEdit::dateChanged, this, widgets::guard([this] { dtpzyrqChange(); }));
    connect(print, &QPushButton::clicked, this, widgets::guard([this] { btnPrintzyClick(); }));
    // "下一张" does not run a handler here. It emits ReceiptPage's nextReceiptRequested signal
    // directly.
    connect(next, &QPushButton::clicked, this, &ReceiptPage::nextReceiptRequested);
}

QLineEdit* InpatientPage::edit(const char* name) const {
    // Returns null if the named control is missing or is not a QLineEdit. Callers dereference the
    // result at once, so they must pass the name of a line edit placed in the constructor.
    return qobject_cast<QLineEdit*>(control(QString::fromLatin1(name)));
}

QDate InpatientPage::dateOf(const char* name) const {
    return qobject_cast<QDateEdit*>(control(QString::fromLatin1(name)))->date();
}

void InpatientPage::cwfChange() {
    showTotal();
}

void InpatientPage::yskChange() {
    edit("ytk")->setText(widgets::refundOf(edit("ysk")->text(), edit("yjk")->text()));
}

void InpatientPage::dtpzyrqChange() {
    // qAbs keeps the count positive even while the dates are reversed during typing. For example,
    // admission on the 3rd and discharge on the 10th give 7, and so do the same dates swapped.
    // Reversed dates are only refused when printing, in acceptEntries.
    const qint64 days = qAbs(dateOf("dtpzyrq").daysTo(dateOf("dtpcyrq")));
    edit("EDtzyts")->setText(QString::number(days));
}

bool InpatientPage::acceptEntries() {
    // The date check comes before the name question, so a cashier is never asked about the name
    // for a receipt that would be refused anyway.
    if (dateOf("dtpcyrq") < dateOf("dtpzyrq")) {
        widgets::showMessage(QStringLiteral("出院日期不能早于住院日期"));
        return false;
    }
    // A name made only of spaces counts as empty. The question defaults to No, so pressing Enter
    // cancels the print.
    if (edit("EDtzyname")->text().trimmed().isEmpty() &&
        widgets::askYesNo(QStringLiteral("姓名为空，确定要打印吗?"), QMessageBox::No) !=
            QMessageBox::Yes)
        return false;
    return true;
}

void InpatientPage::completeEntries() {
    // Only a truly empty field is replaced. Spaces are left as typed.
    if (edit("EDtzyts")->text().isEmpty())
        edit("EDtzyts")->setText(QStringLiteral("0"));
}

void InpatientPage::btnPrintzyClick() {
    saveAndPrint();
}

} // namespace receipts
