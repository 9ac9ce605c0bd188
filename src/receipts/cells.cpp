/*
 * Places the framed label cells a receipt page is drawn from, and the entry widgets laid over
 * them. Every placer starts from placeCell, which draws the bordered box. Edits and the payment
 * choice first draw an empty cell and then set a frameless widget inset inside it, so the cell
 * supplies the frame.
 */
#include "receipts/cells.h"

#include "widgets/fonts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace receipts {

QLabel* placeCell(QWidget* panel, const QString& text, int x, int y, int w, int h,
                  Qt::Alignment alignment, int pixelHeight) {
    auto* cell = new QLabel(text, panel);
    cell->setProperty("receiptCell", true);
    cell->setFrameShape(QFrame::Box);
    cell->setFrameShadow(QFrame::Plain);
    cell->setFont(widgets::uiFont(pixelHeight));
    cell->setAlignment(alignment);
    cell->setMargin(2);
    // Neighbouring cells share their border line.
    cell->setGeometry(x, y, w + 1, h + 1);
    return cell;
}

QLabel* placeDisplayCell(QWidget* panel, const QString& name, const QString& text, int x, int y,
                         int w, int h, Qt::Alignment alignment, int pixelHeight) {
    // Vertical centring is added to whatever horizontal alignment is given.
    QLabel* cell = placeCell(panel, text, x, y, w, h, alignment | Qt::AlignVCenter, pixelHeight);
    cell->setObjectName(name);
    cell->setIndent(4);
    return cell;
}

QLineEdit* placeCellEdit(QWidget* panel, const QString& name, const QString& text, int x, int y,
                         int w, int h, Qt::Alignment alignment, int pixelHeight) {
    // The field is inset 3 pixels and made 5 smaller so it stays inside the cell's border: a
    // 100×30 cell at (10, 20) gets a field at (13, 23) sized 95×25.
    placeCell(panel, QString(), x, y, w, h);
    auto* edit = new QLineEdit(text, panel);
    edit->setObjectName(name);
    edit->setProperty("inCell", true);
    edit->setFrame(false);
    edit->setFont(widgets::uiFont(pixelHeight));
    edit->setAlignment(alignment | Qt::AlignVCenter);
    edit->setGeometry(x + 3, y + 3, w - 5, h - 5);
    return edit;
}

QComboBox* placePaymentChoice(QWidget* panel, const QString& name, int x, int y, int w, int h) {
    placeCell(panel, QString(), x, y, w, h);
    auto* choice = new QComboBox(panel);
    choice->setObjectName(name);
    // Editable with NoInsert: a typed method stays as the text but is never added to the list.
    choice->setEditable(true);
    choice->setInsertPolicy(QComboBox::NoInsert);
    for (const char* method : paymentMethods)
        choice->addItem(QString::fromUtf8(method));
    // Its text field carries the name too, so the choice is found as a text field as well.
    choice->lineEdit()->setObjectName(name);
    choice->setFont(widgets::uiFont(19));
    choice->setGeometry(x + 3, y + 3, w - 5, h - 5);
    return choice;
}

} // namespace receipts
