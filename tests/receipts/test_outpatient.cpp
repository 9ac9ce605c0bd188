/*
 * Drives the outpatient receipt window through a ReceiptFixture: it types into the fee fields,
 * clicks buttons and lets a scripted answerer reply to each message box, then checks the panels,
 * print previews and rows that reach the store. Every test builds a fresh fixture and queues
 * answers with answerer->answer before the click that raises the boxes. Afterwards it reads back
 * the texts, default buttons and previews the answerer recorded. Store contents are read straight
 * from the file with rawRows and rawScalar, so the assertions do not depend on the window's own
 * queries. Data-driven tests pass Setup callables to change the fixture between the first fee and
 * the print.
 */
#include "printing/templatefile.h"
#include "rawstore.h"
#include "receiptfixture.h"
#include "widgets/datepicker.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <functional>

namespace {

// Fee inputs in the order the totals rows fill them: totalsFollowEveryKey types its i-th fee into
// the i-th name, so a data row holds at most seven fees. keyFilterOnTheRealFields types 12.5 into
// all seven, giving 87.50.
const QStringList feeFields{"edtzyf",   "edtxyf", "edttszxf", "edthyzjf",
                            "edtczzsf", "edtssf", "edtqtf"};

// Reads every stored outpatient row in insertion order by id. Columns 0 to 2 are number, name and
// date, and 3 to 10 are the seven fees then the total, which fullReceiptFromKeysToPaper indexes as
// row[3 + c].
QList<QVariantList> storedRows(const ReceiptFixture& f) {
    return rawRows(f.storePath(), "select num,name,operdate,zyf,xyf,tszxf,hyzjf,czzsf,ssf,qtf,hj "
                                  "from tmz order by id");
}

// Reads the outpatient counter row (itype 0). The tests expect it to follow the highest number
// stored so far: 500 after a typed 500, and still 500 after a later 7.
int counter(const ReceiptFixture& f) {
    return rawScalar(f.storePath(), "select num from tnum where itype=0").toInt();
}

} // namespace

using Setup = std::function<void(ReceiptFixture&)>;
// Registers the callable type so QFETCH can carry per-row setup steps.
Q_DECLARE_METATYPE(Setup)

class TestOutpatient : public QObject {
    Q_OBJECT
private slots:
    void totalsFollowEveryKey_data();
    void totalsFollowEveryKey();
    void sumBeyondRangeKeepsPanels();
    void fullReceiptFromKeysToPaper();
    void answerNoChangesNothing();
    void failuresStoreNothing_data();
    void failuresStoreNothing();
    void proposalTakenMeanwhileTakesTheNextNumber();
    void typedNumberMovesTheCounter();
    void keyFilterOnTheRealFields();
    void paymentMethod();
    void sameReceiptAgainAsks_data();
    void sameReceiptAgainAsks();
};

// Each row gives the fees to type, the expected total and its capitals. The rows pin rounding:
// 0.125 shows 0.12 but 0.135 shows 0.14. One 0.005 shows 0.00 with empty capitals, while two of
// them show 0.01, so the fees are added before the total is rounded.
void TestOutpatient::totalsFollowEveryKey_data() {
    QTest::addColumn<QStringList>("fees");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("capitals");
    QTest::newRow("all zero") << QStringList{} << "0.00"
                              << "";
    QTest::newRow("12 and 0.5") << QStringList{"12", "0.5"} << "12.50"
                                << "壹拾贰元伍角";
    QTest::newRow("0.125") << QStringList{"0.125"} << "0.12"
                           << "壹角贰分";
    QTest::newRow("0.135") << QStringList{"0.135"} << "0.14"
                           << "壹角肆分";
    QTest::newRow("two of 0.005") << QStringList{"0.005", "0.005"} << "0.01"
                                  << "壹分";
    QTest::newRow("one of 0.005") << QStringList{"0.005"} << "0.00"
                                  << "";
    // A lone point and an empty text both count as zero, so only the 3 reaches the total.
    QTest::newRow("lone point and empty count as 0") << QStringList{".", "", "3"} << "3.00"
                                                     << "叁元整";
}

// Types each fee key by key and checks both panels after the last one. The final seen().isEmpty()
// requires that no message box appeared at any point, including when a field is emptied.
void TestOutpatient::totalsFollowEveryKey() {
    QFETCH(QStringList, fees);
    QFETCH(QString, total);
    QFETCH(QString, capitals);
    ReceiptFixture f;
    for (int i = 0; i < fees.size(); ++i)
        f.type(feeFields[i], fees[i]);
    QCOMPARE(f.caption("pnlhj"), total);
    QCOMPARE(f.caption("pnlhjdx"), capitals);
    // Emptying a field by Backspace counts it as 0 at once.
    if (!fees.isEmpty()) {
        f.type(feeFields[0], "");
        QCOMPARE(f.text(feeFields[0]), QString());
    }
    QVERIFY(f.answerer->seen().isEmpty());
}

// Sets the text directly instead of typing it. This amount alone still shows its sum, but the
// capitals panel shows a range message instead of capitals. Adding 1 in a second field pushes the
// sum past the range: exactly one box appears, and the total panel keeps its previous value
// instead of updating.
void TestOutpatient::sumBeyondRangeKeepsPanels() {
    ReceiptFixture f;
    f.edit("edtzyf")->setText("922337203685477");
    QCOMPARE(f.caption("pnlhj"), QStringLiteral("922337203685477.00"));
    QCOMPARE(f.caption("pnlhjdx"), QStringLiteral("金额超出范围"));
    f.edit("edtxyf")->setText("1");
    QCOMPARE(f.answerer->texts(), QStringList{"合计金额超出范围."});
    QCOMPARE(f.caption("pnlhj"), QStringLiteral("922337203685477.00"));
}

// Walks one receipt from typed keys to two printed copies: 12 + 8.5 + 7. + .5 + 0.12 = 28.12. A
// trailing or a leading point is accepted, and those fees print as 7.00 and 0.50.
void TestOutpatient::fullReceiptFromKeysToPaper() {
    ReceiptFixture f;
    QCOMPARE(f.text("edtno"), QStringLiteral("0000000001"));
    f.edit("edtname")->setText(QStringLiteral("O'Neil 张"));
    f.window->findChild<QDateEdit*>("dtp1")->setDate(QDate(2016, 7, 6));
    f.type("edtzyf", "12");
    f.type("edtxyf", "8.5");
    f.type("edttszxf", "7.");
    f.type("edthyzjf", ".5");
    f.type("edtqtf", "0.12");
    QCOMPARE(f.caption("pnlhj"), QStringLiteral("28.12"));
    QCOMPARE(f.caption("pnlhjdx"), QStringLiteral("贰拾捌元壹角贰分"));

    // Prints the same content twice. The first print takes number 1. The second must also answer
    // the repeat question, then takes number 2. Each stored print advances both the proposed
    // number and the counter.
    for (int print = 1; print <= 2; ++print) {
        f.answerer->answer(QMessageBox::Yes);
        // The same receipt again: printed once the cashier confirms it.
        QStringList asked{"确定要打印吗?"};
        if (print == 2) {
            f.answerer->answer(QMessageBox::Yes);
            asked << QStringLiteral("与上一张收据内容相同，确定再打印一张吗?");
        }
        f.click("btnPrint");
        QCOMPARE(f.answerer->texts(), asked);
        QCOMPARE(f.answerer->previews().size(), 1);
        // The expected receipt number is the print count padded with zeros to ten digits, e.g. 1
        // becomes 0000000001.
        const QString number = QString::number(print).rightJustified(10, '0');
        // Template object names differ from field names in places: the other fee prints into
        // edtqt, not edtqtf. The date prints in the year-month-day character form, and untouched
        // fees print as 0.00.
        const std::pair<const char*, QString> printed[] = {
            {"edtno", number},
            {"edtname", QStringLiteral("O'Neil 张")},
            {"edtdate", "2016年07月06日"},
            {"edtzyf", "12.00"},
            {"edtxyf", "8.50"},
            {"edttszxf", "7.00"},
            {"edthyzjf", "0.50"},
            {"edtczzsf", "0.00"},
            {"edtssf", "0.00"},
            {"edtqt", "0.12"},
            {"edthj", "28.12"},
            {"edthjdx", QStringLiteral("贰拾捌元壹角贰分")}};
        for (const auto& [object, text] : printed)
            QCOMPARE(f.answerer->previewText(QString::fromLatin1(object)), text);
        // Fixed captions keep their designed texts.
        QCOMPARE(f.answerer->previewText("Memo1"), QStringLiteral("门诊医药费收据"));
        // After each stored print, the field proposes one above the counter.
        QCOMPARE(f.text("edtno"), QString::number(print + 1).rightJustified(10, '0'));
        QCOMPARE(counter(f), print);
        // Clears what the answerer recorded, so the next round's texts and previews count from
        // empty.
        f.answerer->clear();
    }

    // Both prints stored a row even though their contents are equal. The date is stored as
    // 2016-07-06, and each amount reads back as the number typed.
    const QList<QVariantList> rows = storedRows(f);
    QCOMPARE(rows.size(), 2);
    for (int r = 0; r < 2; ++r) {
        const QVariantList& row = rows[r];
        QCOMPARE(row[0].toString(), QString::number(r + 1).rightJustified(10, '0'));
        QCOMPARE(row[1].toString(), QStringLiteral("O'Neil 张"));
        QCOMPARE(row[2].toString(), QStringLiteral("2016-07-06"));
        const double amounts[] = {12, 8.5, 7, 0.5, 0, 0, 0.12, 28.12};
        for (int c = 0; c < 8; ++c)
            QCOMPARE(row[3 + c].toDouble(), amounts[c]);
    }
    // The fields keep the receipt after printing.
    QCOMPARE(f.text("edtqtf"), QStringLiteral("0.12"));
}

// A No to the print confirmation must leave the store, counter, proposed number and previews
// untouched.
void TestOutpatient::answerNoChangesNothing() {
    ReceiptFixture f;
    f.type("edtzyf", "5");
    f.answerer->answer(QMessageBox::No);
    f.click("btnPrint");
    QCOMPARE(f.answerer->texts(), QStringList{"确定要打印吗?"});
    QVERIFY(storedRows(f).isEmpty());
    QCOMPARE(counter(f), 0);
    QCOMPARE(f.text("edtno"), QStringLiteral("0000000001"));
    QVERIFY(f.answerer->previews().isEmpty());
}

// Each row's setup runs after 12 is typed into edtzyf, and the print must then fail with a message
// starting with the given text. amount() builds a setup that sets edtssf's text directly, so the
// key filter never sees it.
void TestOutpatient::failuresStoreNothing_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("message");
    auto amount = [](const char* text) {
        return Setup([text](ReceiptFixture& f) { f.edit("edtssf")->setText(text); });
    };
    QTest::newRow("empty amount") << amount("") << "保存数据失败";
    QTest::newRow("lone point") << amount(".") << "保存数据失败";
    QTest::newRow("two points") << amount("1.2.3") << "保存数据失败";
    QTest::newRow("exponent without digits") << amount("1e") << "保存数据失败";
    QTest::newRow("statement injection") << amount("0);delete from tmz;--") << "保存数据失败";
    QTest::newRow("subquery") << amount("(select 1)") << "保存数据失败";
    QTest::newRow("hex literal") << amount("0x10") << "保存数据失败";
    // This text parses as a number but exceeds the money range, so the expected message is the
    // conversion's own text, not the generic save failure.
    QTest::newRow("beyond the money range")
        << amount("1e20") << "'1e20' is not a valid floating point value.";
    // A number that fails the integer conversion is quoted as ''12a''. An empty number gives four
    // quotes in a row.
    QTest::newRow("number not whole")
        << Setup([](ReceiptFixture& f) { f.edit("edtno")->setText("12a"); })
        << "''12a'' is not a valid integer value.";
    QTest::newRow("number empty") << Setup([](ReceiptFixture& f) { f.edit("edtno")->clear(); })
                                  << "'''' is not a valid integer value.";
    QTest::newRow("template missing")
        << Setup([](ReceiptFixture& f) { QFile::remove(f.path("mz.fr3")); })
        << "找不到打印模板 %DIR%/mz.fr3";
    // Renames the template's edtqt object so the template lacks an object the fill needs. The
    // message names the missing edtqt.
    QTest::newRow("template lacks an object") << Setup([](ReceiptFixture& f) {
        printing::Report report = printing::readTemplateFile(f.path("mz.fr3"));
        report.findObject("edtqt")->name = "edtqtf";
        printing::writeTemplateFile(report, f.path("mz.fr3"));
    }) << "打印模板 mz.fr3 缺少对象：edtqt";
    // Truncates the template and leaves a cut-off opening tag, so reading it fails.
    QTest::newRow("template unreadable") << Setup([](ReceiptFixture& f) {
        QFile file(f.path("mz.fr3"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write("<cashier-report version=\"1\"><page");
    }) << "打印模板 %DIR%/mz.fr3 无法读取，可在“系统设置”中恢复默认模板：";
    QTest::newRow("receipt table gone")
        << Setup([](ReceiptFixture& f) { rawExec(f.storePath(), "drop table tmz"); })
        << "保存数据失败";
    // The row and its counter go together or not at all.
    QTest::newRow("counter table gone")
        << Setup([](ReceiptFixture& f) { rawExec(f.storePath(), "drop table tnum"); })
        << "保存数据失败";
    // What is stored is what prints.
    QTest::newRow("negative amount") << amount("-5") << "手术费：金额不能为负数";
    QTest::newRow("three decimals") << amount("0.125") << "手术费：金额最多两位小数";
    QTest::newRow("tiny exponent") << amount("1e-3") << "手术费：金额最多两位小数";
    // 10000000000000 is one above the printable limit 9999999999999.99 quoted in the message, so a
    // single fee is refused. The next row keeps each fee at 5000000000000 and is refused only on
    // their sum.
    QTest::newRow("amount beyond the capitals")
        << amount("10000000000000") << "手术费：金额超出收据能打印的范围（最多 9999999999999.99）";
    QTest::newRow("total beyond the capitals") << Setup([](ReceiptFixture& f) {
        f.edit("edtssf")->setText("5000000000000");
        f.edit("edtxyf")->setText("5000000000000");
    }) << "合计：金额超出收据能打印的范围（最多 9999999999999.99）";
    // Inserts a bare row numbered 0000000500 first. A typed 500 is matched against it in that
    // padded form, and the save is refused instead of being moved to another number.
    QTest::newRow("typed number already stored") << Setup([](ReceiptFixture& f) {
        rawExec(f.storePath(), "insert into tmz(num) values('0000000500')");
        f.edit("edtno")->setText("500");
    }) << "票号 0000000500 已被使用，收据没有保存";
    // Eleven digits fail the integer conversion just as a non-digit text does.
    QTest::newRow("number of eleven digits")
        << Setup([](ReceiptFixture& f) { f.edit("edtno")->setText("10000000000"); })
        << "''10000000000'' is not a valid integer value.";
}

// Runs one failure row. After the setup and a Yes, exactly two boxes must appear: the
// confirmation, then a failure starting with the row's message. Nothing is stored, previewed,
// counted or renumbered, and the typed fee stays in its field.
void TestOutpatient::failuresStoreNothing() {
    QFETCH(Setup, setup);
    QFETCH(QString, message);
    ReceiptFixture f;
    // A template is named by its whole path.
    message.replace("%DIR%/", QDir::toNativeSeparators(f.path("mz.fr3")).chopped(6));
    f.type("edtzyf", "12");
    setup(f);
    const QString numberBefore = f.text("edtno");
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
    QCOMPARE(f.answerer->texts().size(), 2);
    QCOMPARE(f.answerer->texts().first(), QStringLiteral("确定要打印吗?"));
    QVERIFY2(f.answerer->texts().last().startsWith(message),
             qPrintable(f.answerer->texts().last()));
    QVERIFY(f.answerer->previews().isEmpty());
    // Counts only rows with a name, so the bare row inserted by the duplicate-number setup is not
    // taken for a stored receipt.
    QCOMPARE(rawScalar(f.storePath(), "select count(*) from tmz where name is not null").toInt(),
             0);
    QCOMPARE(counter(f), 0);
    QCOMPARE(f.text("edtno"), numberBefore);
    QCOMPARE(f.text("edtzyf"), QStringLiteral("12"));
}

// Another desk stored the proposed number meanwhile: the receipt takes the next free number,
// the cashier is told once, and the print shows the number stored.
void TestOutpatient::proposalTakenMeanwhileTakesTheNextNumber() {
    // Stands in for the other desk by writing its row and counter straight into the file while the
    // window still proposes 0000000001.
    ReceiptFixture f;
    QCOMPARE(f.text("edtno"), QStringLiteral("0000000001"));
    rawExec(f.storePath(), "insert into tmz(num,name) values('0000000001','other desk')");
    rawExec(f.storePath(), "update tnum set num=1 where itype=0");
    f.type("edtzyf", "3");
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
    QCOMPARE(f.answerer->texts(),
             QStringList({"确定要打印吗?", "票号 0000000001 已被使用，本张收据改用 0000000002"}));
    QCOMPARE(f.answerer->previewText("edtno"), QStringLiteral("0000000002"));
    QCOMPARE(storedRows(f).last().first().toString(), QStringLiteral("0000000002"));
    // The counter lands on the number actually stored (2), and the next proposal is 3.
    QCOMPARE(counter(f), 2);
    QCOMPARE(f.text("edtno"), QStringLiteral("0000000003"));
}

// A typed 500 is stored as typed, without padding, yet the counter jumps to 500 and the proposal
// to 0000000501.
void TestOutpatient::typedNumberMovesTheCounter() {
    ReceiptFixture f;
    f.type("edtno", "500");
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
    QCOMPARE(storedRows(f).first().first().toString(), QStringLiteral("500"));
    QCOMPARE(counter(f), 500);
    QCOMPARE(f.text("edtno"), QStringLiteral("0000000501"));

    // A lower number is stored as typed; the counter never moves back.
    f.type("edtno", "7");
    f.type("edtzyf", "1");
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
    QCOMPARE(storedRows(f).last().first().toString(), QStringLiteral("7"));
    QCOMPARE(counter(f), 500);
    QCOMPARE(f.text("edtno"), QStringLiteral("0000000501"));
}

// Typed keys are filtered: minus, letters, comma and space are dropped while digits and the point
// stay. So -1a,2 .5x becomes 12.5 in each of the seven fields, and the total is 7 × 12.5 = 87.50.
void TestOutpatient::keyFilterOnTheRealFields() {
    ReceiptFixture f;
    for (const QString& name : feeFields) {
        f.type(name, "-1a,2 .5x");
        QCOMPARE(f.text(name), QStringLiteral("12.5"));
    }
    QCOMPARE(f.caption("pnlhj"), QStringLiteral("87.50"));

    // Text committed by an input method: the name takes it, an amount does not.
    for (const char* name : {"edtname", "edtzyf"}) {
        // The commit string mixes characters and full-width digits. The amount field must reject
        // all of it.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("张三１２"));
        f.edit(name)->setFocus();
        QCoreApplication::sendEvent(f.edit(name), &commit);
    }
    QCOMPARE(f.text("edtname"), QStringLiteral("张三１２"));
    QCOMPARE(f.text("edtzyf"), QStringLiteral("12.5"));

    // A hostile text pasted past the filter reaches the field but never the store.
    QApplication::clipboard()->setText("0);delete from tmz;--");
    QLineEdit* field = f.edit("edtssf");
    field->setFocus();
    field->selectAll();
    // Ctrl+V leaves the field unchanged, while Shift+Insert pastes past the filter. The total then
    // drops to 75.00 (87.50 − 12.50) because the pasted text counts as 0.
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), QStringLiteral("12.5"));
    QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(field->text(), QStringLiteral("0);delete from tmz;--"));
    QCOMPARE(f.caption("pnlhj"), QStringLiteral("75.00"));
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
    // The save fails with the generic message, and the whole table, named or not, stays empty.
    QCOMPARE(f.answerer->texts().last(), QStringLiteral("保存数据失败"));
    QCOMPARE(rawScalar(f.storePath(), "select count(*) from tmz").toInt(), 0);
}

// 支付方式 starts at 现金, offers the list, takes a typed method, is stored and printed, and goes
// back to 现金 for the next patient. A template from before it (no edtmzzffs, no edtsky) still
// prints.
void TestOutpatient::paymentMethod() {
    // Checks the edtmzzffs combo's starting text, that it is editable, and that its list holds an
    // entry for 微信.
    ReceiptFixture f;
    auto* method = f.window->findChild<QComboBox*>("edtmzzffs");
    QVERIFY(method);
    QCOMPARE(method->currentText(), QStringLiteral("现金"));
    QVERIFY(method->isEditable());
    QVERIFY(method->findText(QStringLiteral("微信")) >= 0);
    f.edit("edtname")->setText(QStringLiteral("张三"));
    // Typed into its text field, as into any other.
    f.edit("edtmzzffs")->setText(QStringLiteral("医院记账"));
    QCOMPARE(method->currentText(), QStringLiteral("医院记账"));
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
    QCOMPARE(f.answerer->previewText("edtmzzffs"), QStringLiteral("医院记账"));
    QCOMPARE(rawScalar(f.storePath(), "select zffs from tmz").toString(),
             QStringLiteral("医院记账"));
    // Clicking btn1 is what returns the method to its default.
    f.click("btn1");
    QCOMPARE(method->currentText(), QStringLiteral("现金"));

    // The template as an earlier version shipped it.
    printing::Report old = printing::readTemplateFile("mz.fr3");
    auto& objects = old.pages.front().objects;
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const printing::TextObject& object) {
                                     return object.name == "edtmzzffs" || object.name == "edtsky";
                                 }),
                  objects.end());
    printing::writeTemplateFile(old, "mz.fr3");
    f.answerer->clear();
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
    QCOMPARE(f.answerer->previews().size(), 1);
    QCOMPARE(rawScalar(f.storePath(), "select count(*) from tmz").toInt(), 2);
    QCOMPARE(rawScalar(f.storePath(), "select zffs from tmz where id=2").toString(),
             QStringLiteral("现金"));
}

QTEST_MAIN(TestOutpatient)
#include "test_outpatient.moc"

void TestOutpatient::sameReceiptAgainAsks_data() {
    // Columns: the change applied before the second print, the answer to the repeat question,
    // whether that question is expected, and the final row count. NoButton queues no answer, so
    // the box takes its default.
    QTest::addColumn<Setup>("change");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("stored");
    const Setup nothing = [](ReceiptFixture&) {};
    // Enter on 打印 and Enter on 是 again: the box's default is 否, nothing stored.
    QTest::newRow("same, default answer") << nothing << QMessageBox::NoButton << true << 1;
    QTest::newRow("same, 否") << nothing << QMessageBox::No << true << 1;
    QTest::newRow("same, 是") << nothing << QMessageBox::Yes << true << 2;
    QTest::newRow("another patient")
        << Setup([](ReceiptFixture& f) { f.edit("edtname")->setText(QStringLiteral("乙")); })
        << QMessageBox::NoButton << false << 2;
    QTest::newRow("another fee") << Setup([](ReceiptFixture& f) { f.type("edtxyf", "1"); })
                                 << QMessageBox::NoButton << false << 2;
    // Only the number differs: still the same receipt.
    QTest::newRow("another number")
        << Setup([](ReceiptFixture& f) { f.type("edtno", "0000000007"); }) << QMessageBox::NoButton
        << true << 1;
}

// A receipt equal to the last one this page stored (every field but its number) is stored
// again only when the cashier says so; the question defaults to 否.
void TestOutpatient::sameReceiptAgainAsks() {
    // Stores one receipt first, then applies the change and prints again. It queues a Yes for the
    // confirmation and, unless the answer is NoButton, an answer for the repeat question. Previews
    // are counted after the clear, so they equal the rows the second print added.
    QFETCH(Setup, change);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, asked);
    QFETCH(int, stored);
    ReceiptFixture f;
    f.edit("edtname")->setText(QStringLiteral("甲"));
    f.type("edtzyf", "12.5");
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrint");
    QCOMPARE(storedRows(f).size(), 1);
    f.answerer->clear();

    change(f);
    f.answerer->answer(QMessageBox::Yes);
    if (answer != QMessageBox::NoButton)
        f.answerer->answer(answer);
    f.click("btnPrint");
    const QString question = QStringLiteral("与上一张收据内容相同，确定再打印一张吗?");
    QCOMPARE(f.answerer->texts().contains(question), asked);
    if (asked) {
        // The repeat question is the second box seen, after the print confirmation.
        const ModalAnswerer::Seen& box = f.answerer->seen().at(1);
        QCOMPARE(box.text, question);
        QCOMPARE(box.defaultButton, QMessageBox::No);
    }
    QCOMPARE(storedRows(f).size(), stored);
    QCOMPARE(f.answerer->previews().size(), stored - 1);
}
