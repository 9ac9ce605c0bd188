// Every amount field and capitals cell of both receipt pages shows its whole text, however
// large the amount, by its type shrinking.
#include "receiptfixture.h"
#include "receipts/receiptkinds.h"

#include <QFontMetrics>

namespace {

// Whether the field shows all of its text: with the cursor at its end its first character
// is still in view, and with the cursor at its start its last.
QString hiddenPart(QLineEdit* field) {
    const int length = int(field->text().size());
    const QRect inside = field->rect();
    // The field works out its scroll when it paints.
    field->setCursorPosition(length);
    field->repaint();
    if (field->cursorPositionAt(QPoint(inside.left() + 1, inside.center().y())) != 0)
        return QStringLiteral("%1 scrolled past its start").arg(field->objectName());
    field->setCursorPosition(0);
    field->repaint();
    if (field->cursorPositionAt(QPoint(inside.right() - 1, inside.center().y())) != length)
        return QStringLiteral("%1 scrolled past its end (%2 of %3, width %4 visible %5)")
            .arg(field->objectName())
            .arg(field->cursorPositionAt(QPoint(inside.right() - 1, inside.center().y())))
            .arg(length)
            .arg(field->width())
            .arg(field->isVisible());
    return {};
}

// Whether the cell's one line is no wider than inside its frame, margins and indent.
QString hiddenPart(QLabel* cell) {
    const int room =
        cell->contentsRect().width() - 2 * cell->margin() - std::max(0, cell->indent());
    const int needs = QFontMetrics(cell->font()).horizontalAdvance(cell->text());
    if (needs > room)
        return QStringLiteral("%1 needs %2 px, has %3")
            .arg(cell->objectName())
            .arg(needs)
            .arg(room);
    return {};
}

} // namespace

class TestAmountFit : public QObject {
    Q_OBJECT
private slots:
    void wholeTextShows_data();
    void wholeTextShows();
};

void TestAmountFit::wholeTextShows_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("amount");
    for (int page : {0, 1}) {
        const char* name = page == 0 ? "门诊" : "住院";
        // The largest amount a receipt prints (the longest capitals too), a seven-digit fee,
        // one a cashier saw cut (".0405.95"), and a small one at the design size.
        for (const char* amount : {"9999999999999.99", "1234567.89", "10405.95", "5.00"})
            QTest::addRow("%s %s", name, amount) << page << QString::fromLatin1(amount);
    }
}

void TestAmountFit::wholeTextShows() {
    QFETCH(int, page);
    QFETCH(QString, amount);
    ReceiptFixture f;
    f.choosePage(page);
    const receipts::ReceiptKind& kind =
        page == 0 ? receipts::outpatientKind() : receipts::inpatientKind();
    for (const receipts::ReceiptField& field : kind.fields) {
        if (field.role != receipts::FieldRole::Fee && field.role != receipts::FieldRole::Amount)
            continue;
        QLineEdit* edit = f.edit(QString::fromLatin1(field.control));
        // One amount at a time: the total is this one.
        for (const receipts::ReceiptField* other : kind.allOf(receipts::FieldRole::Fee))
            f.edit(QString::fromLatin1(other->control))->setText(QStringLiteral("0.00"));
        f.type(edit->objectName(), amount);
        QCOMPARE(edit->text(), amount);
        const QString hidden = hiddenPart(edit);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden));
        if (field.role != receipts::FieldRole::Fee)
            continue;
        auto* total = f.window->findChild<QLabel*>(
            QString::fromLatin1(kind.byRole(receipts::FieldRole::Total)->control));
        auto* capitals = f.window->findChild<QLabel*>(
            QString::fromLatin1(kind.byRole(receipts::FieldRole::Capitals)->control));
        QCOMPARE(total->text(), amount);
        QVERIFY(capitals->text().endsWith(QStringLiteral("分")) ||
                capitals->text().endsWith(QStringLiteral("整")));
        for (QLabel* cell : {total, capitals}) {
            const QString cut = hiddenPart(cell);
            QVERIFY2(cut.isEmpty(), qPrintable(cut));
        }
    }
    // A short amount keeps the size the page was designed with.
    if (amount == QLatin1String("5.00")) {
        for (const receipts::ReceiptField* fee : kind.allOf(receipts::FieldRole::Fee))
            QCOMPARE(f.edit(QString::fromLatin1(fee->control))->font().pixelSize(), 24);
    }
}

QTEST_MAIN(TestAmountFit)
#include "test_amountfit.moc"
