/*
 * Checks the inpatient receipt page, page 1, through ReceiptFixture. Fields are filled by typing,
 * setText, the date pickers or input-method commits, and answers are queued before the print
 * button is clicked. Each test checks the answerer's recorded messages, the rows read straight
 * from tzy and tnum, and the preview text of each template object. The cases cover the length of
 * stay derived from the dates, the refund, the totals in figures and in capitals, and the full
 * print path. They also cover validation failures that store nothing and keep the number, the
 * questions asked before printing, and hostile text that must be stored exactly as typed or
 * refused.
 */
#include "printing/templatefile.h"
#include "rawstore.h"
#include "receiptfixture.h"

#include <QDateEdit>
#include <QFile>
#include <QInputMethodEvent>

namespace {

// The fourteen fee fields in the order of the fee columns selected in fullReceiptFromKeysToPaper.
// Typing i + 1.5 into field i gives 1.5 + 2.5 + ... + 14.5 = 105 + 7 = 112.
const QStringList feeFields{"cwf", "xyf", "zcy", "zcaoy", "jcf",    "zlf", "fsf",
                            "ssf", "hyf", "sxf", "syf",   "zhenlf", "hlf", "qtzl"};

// Text committed into a field the way an input method or a paste delivers it, past the keys.
void commit(ReceiptFixture& f, const char* field, const QString& text) {
    // Selecting all first makes the committed string replace the field's content instead of being
    // inserted at the cursor.
    QLineEdit* edit = f.edit(field);
    edit->setFocus();
    edit->selectAll();
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(edit, &event);
}

QDateEdit* picker(ReceiptFixture& f, const char* name) {
    return f.window->findChild<QDateEdit*>(name);
}

// Counts the rows in tzy, that is, how many prints were stored.
int storedCount(const ReceiptFixture& f) {
    return rawScalar(f.storePath(), "select count(*) from tzy").toInt();
}

} // namespace

class TestInpatient : public QObject {
    Q_OBJECT
private slots:
    void lengthOfStay_data();
    void lengthOfStay();
    void refund_data();
    void refund();
    void fullReceiptFromKeysToPaper();
    void emptyLengthOfStayBecomesZero();
    void failuresStoreNothing_data();
    void failuresStoreNothing();
    void entriesAcceptedOrAsked_data();
    void entriesAcceptedOrAsked();
    void hostileTexts_data();
    void hostileTexts();
};

void TestInpatient::lengthOfStay_data() {
    QTest::addColumn<QDate>("admitted");
    QTest::addColumn<QDate>("discharged");
    QTest::addColumn<QString>("days");
    QTest::newRow("same day") << QDate(2016, 7, 1) << QDate(2016, 7, 1) << "0";
    QTest::newRow("five days") << QDate(2016, 7, 1) << QDate(2016, 7, 6) << "5";
    // The length of stay is the absolute difference, so dates in the wrong order still give 3.
    QTest::newRow("reversed") << QDate(2016, 7, 6) << QDate(2016, 7, 3) << "3";
    // 28 February to 1 March 2024 passes 29 February, giving 2.
    QTest::newRow("over a leap day") << QDate(2024, 2, 28) << QDate(2024, 3, 1) << "2";
    // One day to the new year, then 366 days through leap year 2024, gives 367.
    QTest::newRow("over a year") << QDate(2023, 12, 31) << QDate(2025, 1, 1) << "367";
}

void TestInpatient::lengthOfStay() {
    QFETCH(QDate, admitted);
    QFETCH(QDate, discharged);
    QFETCH(QString, days);
    ReceiptFixture f;
    f.choosePage(1);
    picker(f, "dtpzyrq")->setDate(admitted);
    picker(f, "dtpcyrq")->setDate(discharged);
    QCOMPARE(f.text("EDtzyts"), days);
    // A typed length survives until a date changes again; the totals are not touched.
    f.edit("EDtzyts")->setText("9");
    picker(f, "dtpzyrq")->setDate(admitted.addDays(-1));
    QCOMPARE(f.text("EDtzyts"), QString::number(qAbs(admitted.addDays(-1).daysTo(discharged))));
    // Setting dates and the length leaves the fee total at zero.
    QCOMPARE(f.caption("pnlzyhj"), QStringLiteral("0.00"));
}

void TestInpatient::refund_data() {
    QTest::addColumn<QString>("advance");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("refund");
    // 100 - 80.5 = 19.5, shown with two decimals.
    QTest::newRow("100 over 80.5") << "100"
                                   << "80.5"
                                   << "19.50";
    QTest::newRow("equal") << "80.5"
                           << "80.50"
                           << "0.00";
    // When the advance is smaller than what is due, the refund is 0.00, never negative.
    QTest::newRow("smaller") << "10"
                             << "80"
                             << "0.00";
    QTest::newRow("ten-thousandths decide") << "10.001"
                                            << "10"
                                            << "0.00";
}

void TestInpatient::refund() {
    QFETCH(QString, advance);
    QFETCH(QString, due);
    QFETCH(QString, refund);
    ReceiptFixture f;
    f.choosePage(1);
    f.type("ysk", advance);
    f.type("yjk", due);
    QCOMPARE(f.text("ytk"), refund);
    // The fees and their total are no part of the refund, nor the refund of the total.
    QCOMPARE(f.caption("pnlzyhj"), QStringLiteral("0.00"));
}

void TestInpatient::fullReceiptFromKeysToPaper() {
    ReceiptFixture f;
    f.choosePage(1);
    // A fresh fixture starts the inpatient number at 1, padded to ten digits.
    QCOMPARE(f.text("EDtzyno"), QStringLiteral("0000000001"));
    // Every text contains an apostrophe, and the stored row must keep each one unchanged.
    const std::pair<const char*, const char*> texts[] = {{"EDtzyh", "Z'0815"},
                                                         {"EDtzyname", "O'Brien 李"},
                                                         {"EDtzydw", "红星'厂"},
                                                         {"zffs", "现金'"},
                                                         {"jsy", "王'五"}};
    for (const auto& [name, text] : texts)
        f.edit(name)->setText(QString::fromUtf8(text));
    picker(f, "dtpzyrq")->setDate(QDate(2016, 7, 1));
    picker(f, "dtpcyrq")->setDate(QDate(2016, 7, 6));
    picker(f, "dtpjsrq")->setDate(QDate(2016, 7, 7));
    for (int i = 0; i < feeFields.size(); ++i)
        f.type(feeFields[i], QString::number(i + 1) + ".5");
    QCOMPARE(f.caption("pnlzyhj"), QStringLiteral("112.00"));
    // The capitals label spells the same 112.00 total.
    QCOMPARE(f.caption("pnlzyhjdx"), QStringLiteral("壹佰壹拾贰元整"));
    f.type("ysk", "200");
    f.type("yjk", "112");
    // 200 - 112 = 88.00.
    QCOMPARE(f.text("ytk"), QStringLiteral("88.00"));
    // Typing over the computed refund must store it like any other field.
    f.type("ytk", "88"); // the cashier types over the refund

    // Queues Yes for the print confirmation before the click.
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrintzy");
    QCOMPARE(f.answerer->texts(), QStringList{"确定要打印吗?"});
    QCOMPARE(f.text("EDtzyno"), QStringLiteral("0000000002"));
    // The counter row with itype=1 advanced to 1, while the row with itype=0 stayed at 0.
    QCOMPARE(rawScalar(f.storePath(), "select num from tnum where itype=1").toInt(), 1);
    QCOMPARE(rawScalar(f.storePath(), "select num from tnum where itype=0").toInt(), 0);

    const QList<QVariantList> rows = rawRows(
        f.storePath(), "select num,zyh,name,dw,zyrq,cyrq,zyts,cwf,xyf,zcy,zcaoy,jcf,zlf,fsf,ssf,"
                       "hyf,sxf,syf,zhenlf,hlf,qtzl,hj,ysk,yjk,ytk,zffs,jsrq,jsy from tzy");
    QCOMPARE(rows.size(), 1);
    const QVariantList& row = rows.first();
    const QStringList quotedTexts{"0000000001", "Z'0815",     "O'Brien 李",
                                  "红星'厂",    "2016-07-01", "2016-07-06"};
    for (int c = 0; c < quotedTexts.size(); ++c)
        QCOMPARE(row[c].toString(), quotedTexts[c]);
    // 1 to 6 July is five days, computed from the pickers.
    QCOMPARE(row[6].toInt(), 5);
    // Columns 7 to 20 are the fees in feeFields order, each i + 1.5.
    for (int i = 0; i < 14; ++i)
        QCOMPARE(row[7 + i].toDouble(), i + 1.5);
    QCOMPARE(row[21].toDouble(), 112.0);
    QCOMPARE(row[22].toDouble(), 200.0);
    QCOMPARE(row[23].toDouble(), 112.0);
    QCOMPARE(row[24].toDouble(), 88.0);
    QCOMPARE(row[25].toString(), QStringLiteral("现金'"));
    QCOMPARE(row[26].toString(), QStringLiteral("2016-07-07"));
    QCOMPARE(row[27].toString(), QStringLiteral("王'五"));

    QCOMPARE(f.answerer->previews().size(), 1);
    // The preview uses the template's object names, formats dates with year, month and day, and
    // prints amounts with two decimals.
    const std::pair<const char*, QString> printed[] = {{"edtzyno", "0000000001"},
                                                       {"edtzyh", "Z'0815"},
                                                       {"edtzyname", "O'Brien 李"},
                                                       {"edtzydw", "红星'厂"},
                                                       {"dtpzyrq", "2016年07月01日"},
                                                       {"dtpcyrq", "2016年07月06日"},
                                                       {"edtzyts", "5"},
                                                       {"cwf", "1.50"},
                                                       {"qtzl", "14.50"},
                                                       {"edthj", "112.00"},
                                                       {"edthjdx", "壹佰壹拾贰元整"},
                                                       {"ysk", "200.00"},
                                                       {"yjk", "112.00"},
                                                       {"ytk", "88.00"},
                                                       {"zffs", "现金'"},
                                                       {"dtpjsrq", "2016年07月07日"},
                                                       {"jsy", "王'五"},
                                                       {"Memo59", "小     写"}};
    for (const auto& [object, text] : printed)
        QVERIFY2(f.answerer->previewText(QString::fromLatin1(object)) == text, object);
}

// A cleared length of stay is stored and printed as 0.
void TestInpatient::emptyLengthOfStayBecomesZero() {
    ReceiptFixture f;
    f.choosePage(1);
    f.edit("EDtzyname")->setText("张三");
    f.edit("EDtzyts")->clear();
    // The cleared fee makes the first save fail.
    f.edit("cwf")->clear(); // the save fails, the length is still set
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrintzy");
    // The save failed, but the length field already shows 0.
    QCOMPARE(f.answerer->texts().last(), QStringLiteral("保存数据失败"));
    QCOMPARE(f.text("EDtzyts"), QStringLiteral("0"));

    // With a fee present, the second print succeeds, and the still-empty length becomes 0 in both
    // the row and the preview.
    f.edit("cwf")->setText("1");
    f.edit("EDtzyts")->clear();
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrintzy");
    QCOMPARE(rawScalar(f.storePath(), "select zyts from tzy").toInt(), 0);
    QCOMPARE(f.answerer->previewText("edtzyts"), QStringLiteral("0"));
}

void TestInpatient::failuresStoreNothing_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // The message the answerer must record last, after the print confirmation.
    QTest::addColumn<QString>("message");
    QTest::newRow("length with its unit") << "EDtzyts"
                                          << "3天"
                                          << "住院天数：应为整数";
    QTest::newRow("length not whole") << "EDtzyts"
                                      << "1.5"
                                      << "住院天数：应为整数";
    QTest::newRow("length injected") << "EDtzyts"
                                     << "0,0,0);delete from tzy;--"
                                     << "住院天数：应为整数";
    QTest::newRow("empty fee") << "qtzl"
                               << ""
                               << "保存数据失败";
    QTest::newRow("refund typed over badly") << "ytk"
                                             << "abc"
                                             << "保存数据失败";
    // 1e16 is refused with a conversion message naming the value.
    QTest::newRow("advance beyond range") << "ysk"
                                          << "1e16"
                                          << "'1e16' is not a valid floating point value.";
    QTest::newRow("number not whole") << "EDtzyno"
                                      << "1 2"
                                      << "''1 2'' is not a valid integer value.";
    // "template" is not a field: this row removes the object named in the text column from zy.fr3
    // instead of typing anything.
    QTest::newRow("template lacks the length") << "template"
                                               << "edtzyts"
                                               << "打印模板 zy.fr3 缺少对象：edtzyts";
}

void TestInpatient::failuresStoreNothing() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    ReceiptFixture f;
    f.choosePage(1);
    f.edit("EDtzyname")->setText("张三");
    if (field == "template") {
        printing::Report report = printing::readTemplateFile(f.path("zy.fr3"));
        // Assumes the template holds an object with exactly that name on its first page.
        report.pages.front().objects.erase(
            std::find_if(report.pages.front().objects.begin(), report.pages.front().objects.end(),
                         [&](const printing::TextObject& o) { return o.name == text; }));
        printing::writeTemplateFile(report, f.path("zy.fr3"));
    } else {
        f.edit(field)->setText(text);
    }
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrintzy");
    // Exactly two messages: the confirmation, then the failure.
    QCOMPARE(f.answerer->texts().size(), 2);
    QCOMPARE(f.answerer->texts().last(), message);
    // A failure stores no row, leaves the inpatient counter at 0 and produces no preview.
    QCOMPARE(storedCount(f), 0);
    QCOMPARE(rawScalar(f.storePath(), "select num from tnum where itype=1").toInt(), 0);
    QVERIFY(f.answerer->previews().isEmpty());
}

void TestInpatient::entriesAcceptedOrAsked_data() {
    QTest::addColumn<QDate>("admitted");
    QTest::addColumn<QDate>("discharged");
    QTest::addColumn<QString>("name");
    // QMessageBox::NoButton means no second answer is queued.
    QTest::addColumn<int>("answer"); // to the second question, if any
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<int>("stored");
    const QDate d1(2026, 12, 1), d5(2026, 12, 5);
    QTest::newRow("in order") << d1 << d5 << "张三" << int(QMessageBox::NoButton)
                              << QStringList{"确定要打印吗?"} << 1;
    QTest::newRow("the same day") << d5 << d5 << "张三" << int(QMessageBox::NoButton)
                                  << QStringList{"确定要打印吗?"} << 1;
    QTest::newRow("discharged before admitted")
        << d5 << d1 << "张三" << int(QMessageBox::NoButton)
        << QStringList{"确定要打印吗?", "出院日期不能早于住院日期"} << 0;
    // A name of two spaces counts as empty and leads to the second question.
    QTest::newRow("no name, then No")
        << d1 << d5 << "  " << int(QMessageBox::No)
        << QStringList{"确定要打印吗?", "姓名为空，确定要打印吗?"} << 0;
    QTest::newRow("no name, then Yes")
        << d1 << d5 << "" << int(QMessageBox::Yes)
        << QStringList{"确定要打印吗?", "姓名为空，确定要打印吗?"} << 1;
}

void TestInpatient::entriesAcceptedOrAsked() {
    QFETCH(QDate, admitted);
    QFETCH(QDate, discharged);
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(QStringList, said);
    QFETCH(int, stored);
    ReceiptFixture f;
    f.choosePage(1);
    picker(f, "dtpzyrq")->setDate(admitted);
    picker(f, "dtpcyrq")->setDate(discharged);
    f.edit("EDtzyname")->setText(name);
    f.answerer->answer(QMessageBox::Yes);
    // The second answer is queued only for rows that expect a second question.
    if (answer != QMessageBox::NoButton)
        f.answerer->answer(QMessageBox::StandardButton(answer));
    f.click("btnPrintzy");
    QCOMPARE(f.answerer->texts(), said);
    QCOMPARE(storedCount(f), stored);
    // The empty-name question must default to No.
    if (said.size() == 2 && said.last().startsWith("姓名"))
        QCOMPARE(f.answerer->seen().last().defaultButton, QMessageBox::No);
}

// Holds a closing quote, a full set of values and a second insert, so a save that pastes text into
// SQL would store two rows.
void TestInpatient::hostileTexts_data() {
    // A whole second receipt written as SQL, the way a forged row would be smuggled in.
    const QString forged = QStringLiteral(
        "x',1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,999999,0,0,0,'','2016-07-06','');insert into "
        "tzy(num,name,hj) values('9',char(70,79,82,71,69,68),999999);--");
    QTest::addColumn<QString>("zyh");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dw");
    QTest::addColumn<QString>("message"); // empty: stored as typed
    // The row also carries SQL in the name, but the complaint names the 住院号 field, so that field
    // is checked before the name.
    QTest::newRow("lone high surrogate ends 住院号, SQL in 姓名")
        << QStringLiteral("Z01") + QChar(0xD800) << forged << "厂"
        << "住院号含有无法保存的字符";
    QTest::newRow("NUL in 姓名") << "Z01" << QStringLiteral("张") + QChar(0) + QStringLiteral("三")
                                 << "厂"
                                 << "姓名含有无法保存的字符";
    QTest::newRow("lone low surrogate in 单位")
        << "Z01"
        << "张三" << QStringLiteral("红") + QChar(0xDC00) << "单位含有无法保存的字符";
    QTest::newRow("escape character in 单位")
        << "Z01"
        << "张三" << QStringLiteral("厂\x1b[2J") << "单位含有无法保存的字符";
    // The same forged text is stored as an ordinary name, in one row.
    QTest::newRow("SQL with char() is only a name") << "Z01" << forged << "厂" << QString();
    // A high and low surrogate that form a pair are one valid character and are stored as typed.
    QTest::newRow("a paired surrogate is a character") << QStringLiteral("Z\U00020000") << "𠀀"
                                                       << "厂" << QString();
}

// One print stores one row or none, never two, and nothing the cashier did not type.
void TestInpatient::hostileTexts() {
    QFETCH(QString, zyh);
    QFETCH(QString, name);
    QFETCH(QString, dw);
    QFETCH(QString, message);
    ReceiptFixture f;
    f.choosePage(1);
    // Committing instead of typing lets characters that keys cannot produce reach the fields.
    commit(f, "EDtzyh", zyh);
    commit(f, "EDtzyname", name);
    commit(f, "EDtzydw", dw);
    // The field holds exactly what was committed, so any refusal comes from the save step.
    QCOMPARE(f.text("EDtzyname"), name);
    f.type("cwf", "10");
    f.answerer->answer(QMessageBox::Yes);
    f.click("btnPrintzy");
    const QList<QVariantList> rows = rawRows(f.storePath(), "select zyh,name,dw,hj from tzy");
    if (message.isEmpty()) {
        QCOMPARE(f.answerer->texts(), QStringList{"确定要打印吗?"});
        QCOMPARE(rows.size(), 1);
        // The stored row holds exactly the committed texts and hj 10 from the single 10 fee.
        QCOMPARE(rows.first(), QVariantList({zyh, name, dw, 10}));
        QCOMPARE(f.answerer->previewText("edtzyname"), name);
    } else {
        QCOMPARE(f.answerer->texts(), QStringList({"确定要打印吗?", message}));
        QCOMPARE(rows.size(), 0);
        QVERIFY(f.answerer->previews().isEmpty());
        // A refused print keeps the receipt number at 1.
        QCOMPARE(f.text("EDtzyno"), QStringLiteral("0000000001"));
    }
}

QTEST_MAIN(TestInpatient)
#include "test_inpatient.moc"
