/*
 * Exercises the receipt kinds without a window. Each kind's field list is turned into insert and
 * search SQL, bound values, template fills and save refusals, and stored receipts are read back
 * from SQLite files in temporary directories. Fixed outpatient and inpatient receipts, indexed in
 * the kind's field order, feed most tests, and kindNamed and receiptOf pick the kind and receipt
 * by a data row's name. Refusal rows change one field through byControl and indexOf, and template
 * tests check object names against filledObjectsFor and kindOfTemplate.
 */
#include "amounts/money.h"
#include "printing/designedits.h"
#include "receipts/receiptkinds.h"
#include "receipts/receiptrecord.h"
#include "receipts/receipttemplates.h"
#include "store/numbering.h"
#include "store/receiptconnection.h"
#include "store/runsql.h"
#include "store/storequery.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace receipts;

namespace {

// Any name other than outpatient yields the inpatient kind.
const ReceiptKind& kindNamed(const QString& name) {
    return name == "outpatient" ? outpatientKind() : inpatientKind();
}

// A complete outpatient receipt in the kind's field order.
ReceiptValues outpatientReceipt() {
    // Thirteen values: number, name, date, seven fees, the total 11.75 (8.5 + 1.25 + 2), method
    // and capitals. receiptRow binds the first twelve, while templateFills uses all thirteen.
    return {"0000000042", "O'Neil", "2016-07-06",      "8.5", "0", "1.25", "0", "0", "0", "2",
            "11.75",      "微信",   "壹拾壹元柒角伍分"};
}

// A complete inpatient receipt in the kind's field order.
ReceiptValues inpatientReceipt() {
    // Seven leading values up to the days, then fourteen fees of which the twelfth (index 18
    // overall) is 10.5. After them come capitals, total, three settlement amounts, method,
    // settlement date and cashier: 29 values, of which receiptRow binds 28, all but the capitals.
    ReceiptValues values{"0000000007", "Z01", "张三", "红星厂", "2016-07-01", "2016-07-06", "5"};
    for (int i = 0; i < 14; ++i)
        values << (i == 11 ? "10.5" : "0");
    values << "拾元伍角"
           << "10.50"
           << "20"
           << "10.5"
           << "9.50"
           << "现金"
           << "2016-07-06"
           << "王五";
    return values;
}

ReceiptValues receiptOf(const QString& kind) {
    return kind == "outpatient" ? outpatientReceipt() : inpatientReceipt();
}

// Keeps only required object names and drops optional ones such as edtyymc, so counts compare
// against what a kind must fill.
QStringList names(const printing::FilledObjects& filled) {
    QStringList result;
    for (const printing::FilledObject& object : filled)
        if (!object.optional)
            result << object.name;
    return result;
}

} // namespace

class TestReceiptKinds : public QObject {
    Q_OBJECT
private slots:
    void statements_data();
    void statements();
    void boundValues();
    void storedInANewStore_data();
    void storedInANewStore();
    void fills();
    void refusals_data();
    void refusals();
    void storedAsNumbersInAnUntypedStore();
    void missingNamesOfAKind();
    void kindsOfTemplates_data();
    void kindsOfTemplates();
};

void TestReceiptKinds::statements_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("search");
    // Every kind's search ends with who stored the receipt (by name while the account exists)
    // and when.
    const QString stamps =
        "coalesce((select name from tuser where tuser.code=sky),sky) 收款员,prtime 打印时间";
    // Eight amounts (seven fees and the total) are cast to numeric inside the insert. Number,
    // name, date and method stay bound text.
    QTest::newRow("outpatient")
        << "outpatient"
        << "insert into tmz(num,name,operdate,zyf,xyf,tszxf,hyzjf,czzsf,ssf,qtf,hj,zffs) "
           "values(?,?,?," +
               QString("cast(? as numeric),").repeated(8) + "?)"
        << "select num as NO,name as 姓名,strftime('%Y-%m-%d',operdate) 日期,zyf 中药费,"
           "xyf 西药费,tszxf 透视照像费,hyzjf 化验针炙费,czzsf 处置注射费,ssf 手术费,qtf 其他,"
           "hj 合计,zffs 支付方式," +
               stamps + " from tmz where 1=1 ";
    // Eighteen casts: fourteen fees, the total and three settlement amounts. zyts has no cast
    // because receiptRow binds it as an integer.
    QTest::newRow("inpatient")
        << "inpatient"
        << "insert into tzy(num,zyh,name,dw,zyrq,cyrq,zyts,cwf,xyf,zcy,zcaoy,jcf,zlf,fsf,ssf,"
           "hyf,sxf,syf,zhenlf,hlf,qtzl,hj,ysk,yjk,ytk,zffs,jsrq,jsy) "
           "values(?,?,?,?,?,?,?," +
               QString("cast(? as numeric),").repeated(18) + "?,?,?)"
        << "select num,zyh,name,dw,strftime('%Y-%m-%d',zyrq) zyrq,strftime('%Y-%m-%d',cyrq) "
           "cyrq,zyts,cwf,xyf,zcy,zcaoy,jcf,zlf,fsf,ssf,hyf,sxf,syf,zhenlf,hlf,qtzl,hj,ysk,yjk,"
           "ytk,zffs,strftime('%Y-%m-%d',jsrq) jsrq,jsy," +
               stamps + " from tzy where 1=1 ";
}

// The first bound value is the receipt number, and numberColumn 0 tells the store which value
// holds it.
void TestReceiptKinds::statements() {
    QFETCH(QString, kind);
    QFETCH(QString, insert);
    QFETCH(QString, search);
    const store::ReceiptRow row = receiptRow(kindNamed(kind), receiptOf(kind));
    QCOMPARE(store::insertStatement(row), insert);
    QCOMPARE(row.values.first().toString(), receiptOf(kind).first());
    QCOMPARE(row.numberColumn, 0);
    QCOMPARE(searchStatementBase(kindNamed(kind)), search);
}

// Texts go as typed, amounts as their two-decimal text (the insert makes them numbers), the
// days as a whole number.
void TestReceiptKinds::boundValues() {
    const store::ReceiptRow outpatient = receiptRow(outpatientKind(), outpatientReceipt());
    QCOMPARE(outpatient.values,
             QVariantList({"0000000042", "O'Neil", "2016-07-06", "8.50", "0.00", "1.25", "0.00",
                           "0.00", "0.00", "2.00", "11.75", "微信"}));
    ReceiptValues values = inpatientReceipt();
    // Spaces around the days are trimmed, and the text becomes the LongLong 5.
    values[6] = " 5 ";
    const store::ReceiptRow inpatient = receiptRow(inpatientKind(), values);
    QCOMPARE(inpatient.values.size(), 28);
    QCOMPARE(inpatient.values[6].typeId(), QMetaType::LongLong);
    QCOMPARE(inpatient.values[6].toLongLong(), 5);
    // Index 18 is the 10.5 fee, bound as its two-decimal text. Index 25 is the method, after the
    // total and three settlement amounts.
    QCOMPARE(inpatient.values[18], QVariant("10.50"));
    QCOMPARE(inpatient.values[25], QVariant("现金"));
}

// A store whose columns have no declared type (made by another tool) keeps the amounts and
// the days of a new receipt as numbers, so numeric filters and sums read them right.
void TestReceiptKinds::storedAsNumbersInAnUntypedStore() {
    // Creates every kind's table from storedColumns(1) with no column types, plus a tnum with rows
    // for itypes 0 and 1. It then closes the Qt connection before the store opens its own.
    QTemporaryDir dir;
    const QString path = dir.filePath("untyped.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "untyped");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        for (const ReceiptKind* kind : receiptKinds())
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("create table %1(id integer primary key, %2)")
                                           .arg(kind->table, kind->storedColumns(1).join(','))));
        QVERIFY(QSqlQuery(db).exec("create table tnum(itype integer primary key, num)"));
        QVERIFY(QSqlQuery(db).exec("insert into tnum values(0,0),(1,0)"));
        db.close();
    }
    // Called once the QSqlDatabase handle has left scope, so the named connection is no longer in
    // use when it is removed.
    QSqlDatabase::removeDatabase("untyped");
    store::ReceiptConnection connection(store::StoreLocation::sqliteFile(path));
    QVERIFY2(connection.open(), qPrintable(connection.lastError()));
    ReceiptValues receipt = inpatientReceipt();
    receipt[6] = "12";
    QCOMPARE(int(store::saveReceipt(connection, receiptRow(inpatientKind(), receipt), 42,
                                    "0000000042", true)
                     .result),
             int(store::SaveOutcome::Stored));
    store::StoreQuery query("qry_Tmp", &connection);
    // typeof reports the storage class SQLite gave each value: amounts must be integer or real,
    // the days integer, and the name and date text.
    QCOMPARE(store::runSql(query, connection,
                           "select typeof(cwf), typeof(hj), typeof(zyts), typeof(name), "
                           "typeof(jsrq) from tzy",
                           false),
             1);
    for (int amount : {0, 1})
        QVERIFY2(QStringList({"integer", "real"}).contains(query.value(0, amount).toString()),
                 qPrintable(query.value(0, amount).toString()));
    QCOMPARE(query.value(0, 2).toString(), QStringLiteral("integer"));
    QCOMPARE(query.value(0, 3).toString(), QStringLiteral("text"));
    QCOMPARE(query.value(0, 4).toString(), QStringLiteral("text"));
    // Compared as numbers: a text would be greater than any number.
    QCOMPARE(store::runSql(query, connection,
                           "select count(*) from tzy where hj > 1000000 or zyts > 100", false),
             1);
    QCOMPARE(query.value(0, 0).toInt(), 0);
}

void TestReceiptKinds::storedInANewStore_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("outpatient") << "outpatient";
    QTest::newRow("inpatient") << "inpatient";
}

// The kind tables and the schema of a new store name the same columns: a receipt is stored
// and found again by its search, with the values it was stored with.
void TestReceiptKinds::storedInANewStore() {
    QFETCH(QString, kind);
    const ReceiptKind& k = kindNamed(kind);
    QTemporaryDir dir;
    store::ReceiptConnection connection(store::StoreLocation::sqliteFile(dir.filePath("r.db")));
    store::StoreQuery query("qry_Tmp", &connection);
    const ReceiptValues receipt = receiptOf(kind);
    // parseReceiptNumber turns the first value into the number passed along with its text.
    QCOMPARE(
        int(store::saveReceipt(connection, receiptRow(k, receipt),
                               store::parseReceiptNumber(receipt.first()), receipt.first(), true)
                .result),
        int(store::SaveOutcome::Stored));
    QCOMPARE(store::runSql(query, connection, searchStatementBase(k), false), 1);
    const ReceiptValues values = receiptOf(kind);
    // Only fields with a search column are compared. Amounts are compared after parsing, so a
    // difference in text form alone, such as 0 against 0.00, does not fail.
    for (const ReceiptField& field : k.fields) {
        if (!field.searchColumn)
            continue;
        const QString stored = query.fieldText(field.resultName());
        const QString given = values[k.indexOf(field)];
        if (field.isAmount())
            QCOMPARE(amounts::ParseAmount(stored.toStdString()),
                     amounts::ParseAmount(given.toStdString()));
        else
            QCOMPARE(stored, given);
    }
}

void TestReceiptKinds::fills() {
    // Outpatient fills follow field order under template names: the date in its character form,
    // each amount with two decimals, the other fee as edtqt, and the capitals last, after the
    // method.
    const std::vector<Fill> outpatient = templateFills(outpatientKind(), outpatientReceipt());
    const std::vector<Fill> expected{{"edtno", "0000000042"},
                                     {"edtname", "O'Neil"},
                                     {"edtdate", "2016年07月06日"},
                                     {"edtzyf", "8.50"},
                                     {"edtxyf", "0.00"},
                                     {"edttszxf", "1.25"},
                                     {"edthyzjf", "0.00"},
                                     {"edtczzsf", "0.00"},
                                     {"edtssf", "0.00"},
                                     {"edtqt", "2.00"},
                                     {"edthj", "11.75"},
                                     {"edtmzzffs", "微信"},
                                     {"edthjdx", "壹拾壹元柒角伍分"}};
    QCOMPARE(outpatient, expected);

    // Inpatient fills cover all 29 values. The spot checks cover a dtp date object, the days as
    // typed, the 10.5 fee, the capitals, and settlement amount 20 shown as 20.00.
    const std::vector<Fill> inpatient = templateFills(inpatientKind(), inpatientReceipt());
    QCOMPARE(int(inpatient.size()), 29);
    const std::vector<Fill> some{
        {"dtpzyrq", "2016年07月01日"}, {"edtzyts", "5"}, {"zhenlf", "10.50"},
        {"edthjdx", "拾元伍角"},       {"ysk", "20.00"}, {"zffs", "现金"}};
    for (const Fill& fill : some)
        QVERIFY2(std::find(inpatient.begin(), inpatient.end(), fill) != inpatient.end(),
                 qPrintable(fill.first));
}

void TestReceiptKinds::refusals_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal"); // empty when the receipt may be stored
    QTest::addColumn<bool>("errorBox");
    // Adds one row. errorBox defaults to false, so only the conversion and range rows set it.
    const auto row = [](const char* name, const char* kind, const char* control,
                        const QString& text, const QString& refusal, bool errorBox = false) {
        QTest::newRow(name) << kind << control << text << refusal << errorBox;
    };
    row("valid fee", "outpatient", "edtzyf", "12.5", "");
    row("valid days", "inpatient", "EDtzyts", "12", "");
    row("name is bound, anything goes", "inpatient", "EDtzyname", "1),(2", "");
    row("name with a control character", "outpatient", "edtname", QString("张\x01三"),
        "姓名含有无法保存的字符");
    // Values stored as numbers must be plain literals.
    row("fee empty", "outpatient", "edtzyf", "", "保存数据失败");
    row("fee lone point", "outpatient", "edtqtf", ".", "保存数据失败");
    row("fee with SQL", "outpatient", "edtxyf", "1),(2", "保存数据失败");
    row("settlement amount", "inpatient", "ytk", "1e", "保存数据失败");
    row("days with a point", "inpatient", "EDtzyts", "3.5", "住院天数：应为整数");
    row("days with their unit", "inpatient", "EDtzyts", "3天", "住院天数：应为整数");
    // The conversions, in the standard error box with their own texts.
    row("number", "outpatient", "edtno", "12a", "''12a'' is not a valid integer value", true);
    row("number of eleven digits", "outpatient", "edtno", "12345678901",
        "''12345678901'' is not a valid integer value", true);
    row("amount beyond the money range", "inpatient", "ysk", "1e16",
        "'1e16' is not a valid floating point value", true);
    // 900000000000000 alone is within range, but refusals() also copies it into edtxyf, and the
    // doubled sum is beyond the range.
    row("total beyond range", "outpatient", "edtzyf", "900000000000000", "合计金额超出范围", true);
    // What the receipt cannot print.
    row("negative", "outpatient", "edtzyf", "-1", "中药费：金额不能为负数");
    row("three decimals", "inpatient", "cwf", "0.125", "床位费：金额最多两位小数");
    row("at the limit", "outpatient", "edtssf", "10000000000000",
        "手术费：金额超出收据能打印的范围（最多 9999999999999.99）");
    // 9999999999999.99 is within the limit by itself. Added to the receipt's other fees (11.75),
    // it pushes the total past the limit.
    row("fees each below the limit, their total at it", "outpatient", "edtssf", "9999999999999.99",
        "合计：金额超出收据能打印的范围（最多 9999999999999.99）");
}

// Puts the row's text into the field found by its control name, and for the range row into edtxyf
// too. An empty refusal means saveRefusal must return nothing, and any text it returns is shown on
// failure.
void TestReceiptKinds::refusals() {
    QFETCH(QString, kind);
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QFETCH(bool, errorBox);
    const ReceiptKind& k = kindNamed(kind);
    ReceiptValues values = receiptOf(kind);
    values[k.indexOf(*k.byControl(control))] = text;
    if (refusal == "合计金额超出范围") // two fees, each within range, beyond it together
        values[k.indexOf(*k.byControl("edtxyf"))] = text;
    const std::optional<SaveRefusal> found = saveRefusal(k, values);
    if (refusal.isEmpty()) {
        QVERIFY2(!found, qPrintable(found ? found->text : QString()));
        return;
    }
    QVERIFY(found);
    QCOMPARE(found->text, refusal);
    QCOMPARE(found->errorBox, errorBox);
}

void TestReceiptKinds::missingNamesOfAKind() {
    // Builds a report holding only edtno, so the missing names are every required outpatient name
    // but that one.
    printing::Report report = printing::Report::blank();
    printing::TextObject number;
    number.name = "edtno";
    report.pages.front().objects.push_back(number);
    const QStringList outpatient = names(filledObjectsFor("mz.fr3"));
    // Counts only required names, after names() drops optional objects.
    QCOMPARE(outpatient.size(), 14); // with 支付方式 and the cashier's line, edtsky
    QCOMPARE(names(filledObjectsFor("zy.fr3")).size(), 29);
    // And the clinic's name, printed where a template has it.
    for (const char* file : {"mz.fr3", "zy.fr3", "rj.fr3", "jz.fr3"}) {
        const printing::FilledObjects filled = filledObjectsFor(file);
        QVERIFY(std::any_of(filled.begin(), filled.end(), [](const printing::FilledObject& o) {
            return o.name == "edtyymc" && o.optional;
        }));
    }
    // A file that is not a known template gets no fill objects.
    QVERIFY(filledObjectsFor("other.fr3").isEmpty());
    // The designer's sample total is the sum of its sample fees.
    for (const printing::FilledObject& object : filledObjectsFor("mz.fr3")) {
        if (object.name == "edthj")
            QCOMPARE(object.sample, QStringLiteral("87.50"));
        if (object.name == "edthjdx")
            QCOMPARE(object.sample, QStringLiteral("捌拾柒元伍角"));
    }
    QStringList expected = outpatient;
    expected.removeOne("edtno");
    QCOMPARE(printing::edits::missingNames(report, outpatient), expected);
    // An uppercase EDTNO still counts as present, so the names are matched regardless of case.
    report.pages.front().objects[0].name = "EDTNO";
    QCOMPARE(printing::edits::missingNames(report, outpatient), expected);
}

// Matching uses the file name alone and ignores case, so a path with ZY.FR3 yields itype 1. An
// added suffix matches no kind.
void TestReceiptKinds::kindsOfTemplates_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("itype"); // -1: no kind
    QTest::newRow("mz.fr3") << "mz.fr3" << 0;
    QTest::newRow("path and capitals") << "some/dir/ZY.FR3" << 1;
    QTest::newRow("other") << "mz.fr3.bak" << -1;
}

void TestReceiptKinds::kindsOfTemplates() {
    QFETCH(QString, file);
    QFETCH(int, itype);
    const ReceiptKind* kind = kindOfTemplate(file);
    QCOMPARE(kind ? kind->itype : -1, itype);
}

QTEST_GUILESS_MAIN(TestReceiptKinds)
#include "test_receiptkinds.moc"
