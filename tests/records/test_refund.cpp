// Refunds (退费): through the window a part and then the rest of a receipt, each line never
// beyond what it held, the refund printed with "退费" and its negative capitals, the status
// column; the refusals; and on every store route two desks refunding from the same stale view.
#include "rawstore.h"
#include "receiptfixture.h"
#include "receipts/desk.h"
#include "receipts/refund.h"
#include "receipts/shift.h"
#include "store/clock.h"
#include "storeroutes.h"

#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

namespace {

// Fills the outpatient page with a name, 中药费 and 西药费 and prints; the Yes is queued first so the
// confirmation is answered instead of blocking.
void printOutpatient(ReceiptFixture& f, const QString& name, const QString& zyf,
                     const QString& xyf) {
    f.choosePage(0);
    f.edit("edtname")->setText(name);
    f.edit("edtzyf")->setText(zyf);
    f.edit("edtxyf")->setText(xyf);
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
}

// Selects a receipt by number on the outpatient search.
QTableView* select(ReceiptFixture& f, const QString& number) {
    // Every row whose first column equals the number is made current, so with duplicates the last
    // wins and with none the current row stays as it was.
    f.choosePage(2);
    f.click("btnmzquery");
    auto* grid = f.window->findChild<QTableView*>("dbgrdmz");
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (grid->model()->index(row, 0).data().toString() == number)
            grid->setCurrentIndex(grid->model()->index(row, 0));
    return grid;
}

QString status(QTableView* grid, const QString& number) {
    const int last = grid->model()->columnCount() - 1;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (grid->model()->index(row, 0).data().toString() == number)
            return grid->model()->index(row, last).data().toString();
    // "(none)" stands for no such row, so a failed compare shows it plainly.
    return "(none)";
}

// The next refund dialog gets these amounts in turn (one list per try, by line) and a reason.
void refundWith(ModalAnswerer& answerer, QList<QStringList> tries, const QString& reason) {
    // The reason is set once; each try writes its amounts into column 3 of rows 0, 1, ... and
    // presses OK, stopping at the first accepted try, while rows past a try's list keep what the
    // dialog proposed. With {{"8","8"},{"7.5","8"}} the first try is refused while only 7.50 of
    // 中药费 is left. The lists are captured by value because the handler runs after this function
    // returns.
    answerer.handleDialog([tries, reason](QDialog& dialog) {
        QCOMPARE(dialog.objectName(), QStringLiteral("dlgrefund"));
        auto* lines = dialog.findChild<QTableWidget*>("grdrefund");
        dialog.findChild<QLineEdit*>("edtrefundreason")->setText(reason);
        for (const QStringList& amounts : tries) {
            for (int r = 0; r < amounts.size(); ++r)
                lines->item(r, 3)->setText(amounts[r]);
            QTest::mouseClick(dialog.findChild<QPushButton*>("btnrefundok"), Qt::LeftButton);
            if (dialog.result() == QDialog::Accepted)
                return;
        }
    });
}

} // namespace

class TestRefund : public QObject {
    Q_OBJECT
private slots:
    void partThenTheRest();
    void refusals();
    void inpatientRefundPaysOut();
    void twoDesksFromOneView_data() { everyStoreRoute(); }
    void twoDesksFromOneView();
};

// The receipt holds 12.50 + 8.00 = 20.50; 5 is refunded first, then the 7.50 and 8.00 left, 15.50,
// so the refunds pay out 20.50 and 中药费 sums back to zero.
void TestRefund::partThenTheRest() {
    ReceiptFixture f;
    printOutpatient(f, "张三", "12.50", "8.00");
    QTableView* grid = select(f, "0000000001");

    // All is proposed; 中药费 lowered to 5.
    f.answerer->clear();
    f.answerer->handleDialog([](QDialog& dialog) {
        auto* lines = dialog.findChild<QTableWidget*>("grdrefund");
        QCOMPARE(lines->item(0, 0)->text(), QStringLiteral("中药费"));
        QCOMPARE(lines->item(0, 2)->text(), QStringLiteral("12.50"));
        QCOMPARE(lines->item(0, 3)->text(), QStringLiteral("12.50"));
        QCOMPARE(lines->item(1, 3)->text(), QStringLiteral("8.00"));
        QVERIFY(!(lines->item(2, 3)->flags() & Qt::ItemIsEditable)); // nothing to refund there
        dialog.reject();
    });
    f.click("btnmzrefund");
    // The dialog was rejected, so only the printed receipt exists.
    QCOMPARE(rawScalar(f.storePath(), "select count(*) from tmz").toInt(), 1);

    refundWith(*f.answerer, {{"5", "0"}}, QString());
    f.click("btnmzrefund");
    QVERIFY(f.answerer->texts().contains("请填写退费原因"));
    // With an empty reason the refund is refused by message and no refund row is written.
    QCOMPARE(rawScalar(f.storePath(), "select count(*) from tmz").toInt(), 1);

    f.answerer->clear();
    refundWith(*f.answerer, {{"5", "0"}}, QStringLiteral("多收中药"));
    f.click("btnmzrefund");
    QCOMPARE(f.answerer->previews().size(), 1);
    QCOMPARE(f.answerer->previewText("edtbd"), QStringLiteral("退费"));
    // The refund takes its own number from the outpatient counter, the one after the receipt's.
    QCOMPARE(f.answerer->previewText("edtno"), QStringLiteral("0000000002"));
    QCOMPARE(f.answerer->previewText("edthj"), QStringLiteral("-5.00"));
    QCOMPARE(f.answerer->previewText("edthjdx"), QStringLiteral("负伍元整"));
    QCOMPARE(f.answerer->previewText("edtzyf"), QStringLiteral("-5.00"));
    // yid ties the refund row to the receipt's id 1, and its amounts are stored negative.
    QCOMPARE(rawRows(f.storePath(), "select num,yid,zyf,xyf,hj,reason,zffs from tmz where id=2"),
             QList<QVariantList>({{"0000000002", 1, -5, 0, -5, "多收中药", "现金"}}));
    QCOMPARE(status(grid, "0000000001"), QStringLiteral("部分退费"));
    // The counter moved: the next receipt takes the number after the refund.
    f.choosePage(0);
    QCOMPARE(f.text("edtno"), QStringLiteral("0000000003"));

    // Never beyond what is left: 7.50 of 中药费.
    select(f, "0000000001");
    f.answerer->clear();
    // The first try asks 8 of 中药费, 0.50 beyond the 7.50 left, and is refused by name; the second
    // asks 7.50 and 8.00, so the refund is -15.50.
    refundWith(*f.answerer, {{"8", "8"}, {"7.5", "8"}}, QStringLiteral("退回其余"));
    f.click("btnmzrefund");
    QVERIFY(f.answerer->texts().contains("中药费：最多可退 7.50"));
    QCOMPARE(f.answerer->previewText("edthj"), QStringLiteral("-15.50"));
    grid = select(f, "0000000001");
    QCOMPARE(status(grid, "0000000001"), QStringLiteral("已退费"));
    // 0000000003 is the second refund.
    QCOMPARE(status(grid, "0000000003"), QStringLiteral("退费"));
    QCOMPARE(rawScalar(f.storePath(), "select sum(zyf) from tmz").toDouble(), 0.0);

    f.answerer->clear();
    f.click("btnmzrefund");
    QCOMPARE(f.answerer->texts(), QStringList{"收据 0000000001 已全部退费"});

    // The shift counts the refunds as paid out in cash.
    const receipts::Shift shift =
        receipts::computeShift(f.window->desk().connection(), {QString(), true});
    // Both refunds count under the first kind and the cash paid out is 5.00 + 15.50 = 20.50; the
    // expected cash matches the store's sum of hj, 20.50 − 5.00 − 15.50 = 0.
    QCOMPARE(shift.kinds[0].refunds, 2);
    QCOMPARE(shift.payments.first().paidOut, amounts::ParseAmount("20.5"));
    QCOMPARE(shift.expected,
             amounts::ParseAmount(
                 rawScalar(f.storePath(), "select sum(hj) from tmz").toString().toStdString()));
}

// Receipt 0000000002 is voided, so its refund is refused; 0000000001 then meets the zero,
// precision and sign checks, and its accepted refund, 0000000003, cannot itself be refunded.
void TestRefund::refusals() {
    ReceiptFixture f;
    printOutpatient(f, "张三", "12.50", "0");
    printOutpatient(f, "李四", "3", "0");
    select(f, "0000000002");
    f.answerer->enterText(QStringLiteral("开错"));
    f.click("btnmzvoid");
    f.answerer->clear();
    f.click("btnmzrefund");
    QCOMPARE(f.answerer->texts(), QStringList{"收据 0000000002 已作废，不能退费"});

    select(f, "0000000001");
    refundWith(*f.answerer, {{"0"}}, QStringLiteral("试试"));
    f.answerer->clear();
    f.click("btnmzrefund");
    QVERIFY(f.answerer->texts().contains("退费金额合计为 0，没有可退的费用"));
    // 1.005 has three decimals and -1 is negative, both refused by name, then 1 is accepted; only
    // the first two texts, the refusals, are compared.
    refundWith(*f.answerer, {{"1.005"}, {"-1"}, {"1"}}, QStringLiteral("多收"));
    f.answerer->clear();
    f.click("btnmzrefund");
    QCOMPARE(f.answerer->texts().mid(0, 2),
             QStringList({"中药费：金额最多两位小数", "中药费：金额不能为负数"}));
    select(f, "0000000003");
    f.answerer->clear();
    f.click("btnmzrefund");
    QCOMPARE(f.answerer->texts(), QStringList{"收据 0000000003 是退费收据，不能再退费"});
}

// An inpatient refund pays the money out: its 应交款 is the negative total, nothing taken
// against a deposit.
void TestRefund::inpatientRefundPaysOut() {
    // 300 of 床位费 against a 500 deposit pays 200 back at discharge; refunding 100 writes cwf, hj
    // and yjk at -100 and nothing against the deposit. The expected cash is the sum of yjk − ysk:
    // (300 − 500) + (−100 − 0) = −300.
    ReceiptFixture f;
    f.choosePage(1);
    f.edit("EDtzyname")->setText("王五");
    f.edit("cwf")->setText("300");
    f.edit("ysk")->setText("500");
    f.edit("yjk")->setText("300");
    f.edit("zffs")->setText("现金");
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrintzy");
    QCOMPARE(rawScalar(f.storePath(), "select count(*) from tzy").toInt(), 1);
    f.choosePage(3);
    f.click("btnzyquery");
    refundWith(*f.answerer, {{"100"}}, QStringLiteral("床位费多算"));
    f.click("btnzyrefund");
    QCOMPARE(rawRows(f.storePath(), "select cwf,hj,ysk,yjk,ytk,yid from tzy where id=2"),
             QList<QVariantList>({{-100, -100, 0, -100, 0, 1}}));
    const receipts::Shift shift =
        receipts::computeShift(f.window->desk().connection(), {QString(), true});
    // The discharge paid 200 back against the deposit; the refund 100 more.
    QCOMPARE(shift.payments.first().paidOut, amounts::ParseAmount("300"));
    QCOMPARE(
        shift.expected,
        amounts::ParseAmount(
            rawScalar(f.storePath(), "select sum(yjk-ysk) from tzy").toString().toStdString()));
}

// Two desks refund from one view of the receipt: the second is checked against what the first
// left and refused; nothing is refunded twice.
void TestRefund::twoDesksFromOneView() {
    // The working directory moves to a temporary one for the inner block and is set back only
    // after both desks are destroyed at its end.
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
        store::Clock clock;
        clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        receipts::Desk one(place.location(), clock);
        receipts::Desk other(place.location(), clock);
        QVERIFY2(one.connection().open(), qPrintable(one.connection().lastError()));
        QVERIFY(place.exec("insert into tmz(num,name,operdate,zyf,hj,zffs) values('0000000001',"
                           "'张三','2026-12-13',10,10,'现金')"));
        // The counter is set to 1 to match the receipt inserted by hand, so the refund is numbered
        // 0000000002.
        QVERIFY(place.exec("update tnum set num=1 where itype=0"));
        const receipts::ReceiptKind& kind = receipts::outpatientKind();
        // Both desks read the refundable lines before either stores, so each sees 10 of 中药费.
        const receipts::Refundable seenOne = receipts::refundable(one.connection(), kind, 1, "1");
        const receipts::Refundable seenOther =
            receipts::refundable(other.connection(), kind, 1, "1");
        // After the first desk's 6 only 4.00 is left, so the second desk's 6 is refused against
        // the stored state, not its stale view.
        QStringList all(seenOne.lines.size(), "0");
        all[0] = "6";
        ModalAnswerer answerer; // the numbering's messages, if any
        QCOMPARE(receipts::storeRefund(one, kind, 1, "1", seenOne, all, "多收").error, QString());
        QCOMPARE(receipts::storeRefund(other, kind, 1, "1", seenOther, all, "多收").error,
                 QStringLiteral("中药费：最多可退 4.00"));
        QCOMPARE(place.scalar("select count(*) from tmz where yid=1").toInt(), 1);
        QCOMPARE(place.scalar("select num from tmz where yid=1").toString(),
                 QStringLiteral("0000000002"));
    }
    QDir::setCurrent(previous);
}

QTEST_MAIN(TestRefund)
#include "test_refund.moc"
