/*
 * Builds the outpatient receipt page on ReceiptPage's panel. It has a header line, a grid with
 * group, item, amount and stamp columns, the total in figures and in capitals, and a payment
 * choice. The fees come from the kind in its order, one grid row each starting at row 1. Each fee
 * edit is wired to recompute the total as it is created. The tab order runs through the header,
 * the fees, the payment choice and the two buttons. "打印" goes to saveAndPrint, and "下一张" emits the
 * base class's request for the next receipt.
 */
#include "receipts/outpatientpage.h"

#include "receipts/cells.h"
#include "widgets/controls.h"
#include "widgets/datepicker.h"
#include "widgets/fonts.h"
#include "widgets/guard.h"
#include "widgets/heading.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace receipts {

namespace {

// The grid: four columns (group, item, amount, stamp) of 40-pixel rows.
constexpr int gridLeft = 16, gridTop = 96, rowHeight = 40;
// The column edges are 76, 276, 516 and 796. The group column is 60 wide, the item column 200, the
// amount column 240 and the stamp column 280.
constexpr int itemX = gridLeft + 60, amountX = itemX + 200, stampX = amountX + 240,
              gridRight = stampX + 280;
constexpr int rowY(int row) {
    return gridTop + row * rowHeight;
}

QString captionOf(const ReceiptField* field) {
    return QString::fromUtf8(field->caption);
}

} // namespace

OutpatientPage::OutpatientPage(Desk& desk, QWidget* parent)
    : ReceiptPage(outpatientKind(), desk, parent) {
    QFrame* p = panel();
    const ReceiptKind& k = kind();

    // Title line: the title, and at the right "下一张" and, outermost, "打印".
    widgets::placeHeading(p, QStringLiteral("门诊医药费收据"), 206, 6, 400, 44, 29);

    // Header line: name, date, receipt number.
    widgets::placeLabel(p, captionOf(k.byControl("edtname")), gridLeft, 56, 60, 32);
    QLineEdit* name = own(widgets::placeEdit(p, QStringLiteral("edtname"), 74, 56, 180, 32));
    widgets::placeLabel(p, captionOf(k.byControl("dtp1")), 290, 56, 60, 32);
    auto* date = own(new widgets::DatePicker(QStringLiteral("dtp1"), p));
    date->setFont(widgets::uiFont(19));
    date->setGeometry(348, 56, 200, 32);
    widgets::placeLabel(p, captionOf(k.byControl("edtno")), 600, 56, 48, 32);
    QLineEdit* number = own(widgets::placeEdit(p, QStringLiteral("edtno"), 646, 56, 150, 32));

    // Grid row 1: the column captions.
    placeCell(p, QStringLiteral("项目"), gridLeft, rowY(0), amountX - gridLeft, rowHeight);
    placeCell(p, QStringLiteral("金额"), amountX, rowY(0), stampX - amountX, rowHeight);
    placeCell(p, QStringLiteral("收讫印及收款者印"), stampX, rowY(0), gridRight - stampX,
              rowHeight);

    // The two groups with their stacked characters, the seven fees, the stamp cell.
    placeCell(p, QStringLiteral("药\n费"), gridLeft, rowY(1), itemX - gridLeft, 2 * rowHeight);
    // The group cells have fixed spans: rows 1–2 for 药费 and rows 3–7 for the second group. They do
    // not depend on the fees placed beside them, which take one row each.
    placeCell(p, QStringLiteral("诊\n察\n治\n疗\n费"), gridLeft, rowY(3), itemX - gridLeft,
              5 * rowHeight);
    QList<QWidget*> order{name, date, number};
    int row = 1;
    // The tab order is built as the fees are placed, so the cashier tabs through the fees in the
    // kind's order. The row counter also sets each fee's y position.
    for (const ReceiptField* fee : k.allOf(FieldRole::Fee)) {
        placeCell(p, captionOf(fee), itemX, rowY(row), amountX - itemX, rowHeight);
        QLineEdit* edit =
            own(placeCellEdit(p, QString::fromLatin1(fee->control), QStringLiteral("0.00"), amountX,
                              rowY(row), stampX - amountX, rowHeight, Qt::AlignRight, 24));
        connect(edit, &QLineEdit::textChanged, this, widgets::guard([this] { edtzyfChange(); }));
        order << edit;
        ++row;
    }

    // A single stamp cell, seven rows tall, covers rows 1 to 7 beside the fees.
    placeCell(p, QString(), stampX, rowY(1), gridRight - stampX, 7 * rowHeight);

    // The total in figures, then in capitals; beside the total, how the patient paid.
    const ReceiptField* total = k.byRole(FieldRole::Total);
    placeCell(p, captionOf(total), gridLeft, rowY(8), amountX - gridLeft, rowHeight);
    own(placeDisplayCell(p, QString::fromLatin1(total->control), QStringLiteral("0.00"), amountX,
                         rowY(8), stampX - amountX, rowHeight, Qt::AlignRight, 24));
    const ReceiptField* payment = k.byControl("edtmzzffs");
    // The payment caption takes 110 of the stamp column's 280 pixels. The choice fills the
    // remaining 170 pixels, from x 626.
    constexpr int paymentCaption = 110;
    placeCell(p, captionOf(payment), stampX, rowY(8), paymentCaption, rowHeight);
    QComboBox* paid =
        own(placePaymentChoice(p, QString::fromLatin1(payment->control), stampX + paymentCaption,
                               rowY(8), gridRight - stampX - paymentCaption, rowHeight));
    const ReceiptField* capitals = k.byRole(FieldRole::Capitals);
    placeCell(p, captionOf(capitals), gridLeft, rowY(9), amountX - gridLeft, rowHeight);
    own(placeDisplayCell(p, QString::fromLatin1(capitals->control), QString(), amountX, rowY(9),
                         gridRight - amountX, rowHeight, Qt::AlignLeft, 19));

    QPushButton* print = widgets::placeButton(p, QStringLiteral("btnPrint"), QStringLiteral("打印"),
                                              712, 10, 86, 34);
    QPushButton* next =
        widgets::placeButton(p, QStringLiteral("btn1"), QStringLiteral("下一张"), 620, 10, 86, 34);
    order << paid << print << next;
    // Links each neighbouring pair, so tabbing goes name, date, number, fees, payment, "打印",
    // "下一张".
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(print, &QPushButton::clicked, this, widgets::guard([this] { btnPrintClick(); }));
    connect(next, &QPushButton::clicked, this, &ReceiptPage::nextReceiptRequested);
}

void OutpatientPage::edtzyfChange() {
    showTotal();
}

QWidget* OutpatientPage::firstField() const {
    // Overrides ReceiptPage's firstField to return the patient's name edit. It is looked up by the
    // name it was given in the constructor.
    return control(QStringLiteral("edtname"));
}

void OutpatientPage::btnPrintClick() {
    saveAndPrint();
}

} // namespace receipts
