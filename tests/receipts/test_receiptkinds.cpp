#include "amounts/money.h"
#include "printing/designedits.h"
#include "receipts/receiptkinds.h"
#include "receipts/receiptrecord.h"
#include "receipts/receipttemplates.h"
#include "store/numbering.h"
#include "store/receiptconnection.h"
#include "store/runsql.h"
#include "store/storequery.h"

#include <QTemporaryDir>
#include <QTest>

using namespace receipts;

namespace {

const ReceiptKind& kindNamed(const QString& name) {
    return name == "outpatient" ? outpatientKind() : inpatientKind();
}

// A complete outpatient receipt in the kind's field order.
ReceiptValues outpatientReceipt() {
    return {"0000000042", "O'Neil", "2016-07-06", "8.5", "0",     "1.25",
            "0",          "0",      "0",          "2",   "11.75", "壹拾壹元柒角伍分"};
}

// A complete inpatient receipt in the kind's field order.
ReceiptValues inpatientReceipt() {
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

QStringList names(const printing::FilledObjects& filled) {
    QStringList result;
    for (const printing::FilledObject& object : filled)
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
    void bareValues_data();
    void bareValues();
    void checksBeforeStoring_data();
    void checksBeforeStoring();
    void missingNamesOfAKind();
    void kindsOfTemplates_data();
    void kindsOfTemplates();
};

void TestReceiptKinds::statements_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("search");
    QTest::newRow("outpatient")
        << "outpatient"
        << "insert into tmz(num,name,operdate,zyf,xyf,tszxf,hyzjf,czzsf,ssf,qtf,hj) "
           "values(?,?,?,?,?,?,?,?,?,?,?)"
        << "select num as NO,name as 姓名,strftime('%Y-%m-%d',operdate) 日期,zyf 中药费,"
           "xyf 西药费,tszxf 透视照像费,hyzjf 化验针炙费,czzsf 处置注射费,ssf 手术费,qtf 其他,"
           "hj 合计 from tmz where 1=1 ";
    QTest::newRow("inpatient")
        << "inpatient"
        << "insert into tzy(num,zyh,name,dw,zyrq,cyrq,zyts,cwf,xyf,zcy,zcaoy,jcf,zlf,fsf,ssf,"
           "hyf,sxf,syf,zhenlf,hlf,qtzl,hj,ysk,yjk,ytk,zffs,jsrq,jsy) "
           "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"
        << "select num,zyh,name,dw,strftime('%Y-%m-%d',zyrq) zyrq,strftime('%Y-%m-%d',cyrq) "
           "cyrq,zyts,cwf,xyf,zcy,zcaoy,jcf,zlf,fsf,ssf,hyf,sxf,syf,zhenlf,hlf,qtzl,hj,ysk,yjk,"
           "ytk,zffs,strftime('%Y-%m-%d',jsrq) jsrq,jsy from tzy where 1=1 ";
}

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

// Texts go as typed, amounts as their two-decimal text, the days as their digits.
void TestReceiptKinds::boundValues() {
    const store::ReceiptRow outpatient = receiptRow(outpatientKind(), outpatientReceipt());
    QCOMPARE(outpatient.values, QVariantList({"0000000042", "O'Neil", "2016-07-06", "8.50", "0.00",
                                              "1.25", "0.00", "0.00", "0.00", "2.00", "11.75"}));
    ReceiptValues values = inpatientReceipt();
    values[6] = " 5 ";
    const store::ReceiptRow inpatient = receiptRow(inpatientKind(), values);
    QCOMPARE(inpatient.values.size(), 28);
    QCOMPARE(inpatient.values[6], QVariant("5"));
    QCOMPARE(inpatient.values[18], QVariant("10.50"));
    QCOMPARE(inpatient.values[25], QVariant("现金"));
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
    QCOMPARE(
        int(store::saveReceipt(connection, receiptRow(k, receipt),
                               store::parseReceiptNumber(receipt.first()), receipt.first(), true)
                .result),
        int(store::SaveOutcome::Stored));
    QCOMPARE(store::runSql(query, connection, searchStatementBase(k), false), 1);
    const ReceiptValues values = receiptOf(kind);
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
    const std::vector<Fill> outpatient = templateFills(outpatientKind(), outpatientReceipt());
    const std::vector<Fill> expected{
        {"edtno", "0000000042"}, {"edtname", "O'Neil"}, {"edtdate", "2016年07月06日"},
        {"edtzyf", "8.50"},      {"edtxyf", "0.00"},    {"edttszxf", "1.25"},
        {"edthyzjf", "0.00"},    {"edtczzsf", "0.00"},  {"edtssf", "0.00"},
        {"edtqt", "2.00"},       {"edthj", "11.75"},    {"edthjdx", "壹拾壹元柒角伍分"}};
    QCOMPARE(outpatient, expected);

    const std::vector<Fill> inpatient = templateFills(inpatientKind(), inpatientReceipt());
    QCOMPARE(int(inpatient.size()), 29);
    const std::vector<Fill> some{
        {"dtpzyrq", "2016年07月01日"}, {"edtzyts", "5"}, {"zhenlf", "10.50"},
        {"edthjdx", "拾元伍角"},       {"ysk", "20.00"}, {"zffs", "现金"}};
    for (const Fill& fill : some)
        QVERIFY2(std::find(inpatient.begin(), inpatient.end(), fill) != inpatient.end(),
                 qPrintable(fill.first));
}

void TestReceiptKinds::bareValues_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");
    QTest::newRow("fee") << "outpatient"
                         << "edtzyf"
                         << "12.5" << true;
    QTest::newRow("fee empty") << "outpatient"
                               << "edtzyf"
                               << "" << false;
    QTest::newRow("fee lone point") << "outpatient"
                                    << "edtqtf"
                                    << "." << false;
    QTest::newRow("fee with SQL") << "outpatient"
                                  << "edtxyf"
                                  << "1),(2" << false;
    QTest::newRow("settlement amount") << "inpatient"
                                       << "ytk"
                                       << "1e" << false;
    QTest::newRow("days whole") << "inpatient"
                                << "EDtzyts"
                                << "12" << true;
    QTest::newRow("days with a point") << "inpatient"
                                       << "EDtzyts"
                                       << "1.5" << false;
    QTest::newRow("name is quoted, anything goes") << "inpatient"
                                                   << "EDtzyname"
                                                   << "1),(2" << true;
}

void TestReceiptKinds::bareValues() {
    QFETCH(QString, kind);
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(bool, plain);
    const ReceiptKind& k = kindNamed(kind);
    ReceiptValues values = receiptOf(kind);
    values[k.indexOf(*k.byControl(control))] = text;
    QCOMPARE(bareValuesArePlain(k, values), plain);
}

void TestReceiptKinds::checksBeforeStoring_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error"); // the message, empty when the receipt passes
    QTest::newRow("valid") << "inpatient"
                           << "cwf"
                           << "1" << QString();
    QTest::newRow("number") << "outpatient"
                            << "edtno"
                            << "12a"
                            << "''12a'' is not a valid integer value";
    QTest::newRow("number of eleven digits") << "outpatient"
                                             << "edtno"
                                             << "12345678901"
                                             << "''12345678901'' is not a valid integer value";
    QTest::newRow("fee") << "outpatient"
                         << "edtxyf"
                         << "1.2.3"
                         << "'1.2.3' is not a valid floating point value";
    QTest::newRow("settlement amount") << "inpatient"
                                       << "yjk"
                                       << "1,5"
                                       << "'1,5' is not a valid floating point value";
    QTest::newRow("total beyond range") << "outpatient"
                                        << "edtzyf"
                                        << "900000000000000"
                                        << "合计金额超出范围";
}

void TestReceiptKinds::checksBeforeStoring() {
    QFETCH(QString, kind);
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, error);
    const ReceiptKind& k = kindNamed(kind);
    ReceiptValues values = receiptOf(kind);
    values[k.indexOf(*k.byControl(control))] = text;
    if (error == "合计金额超出范围") // two fees, each within range, beyond it together
        values[k.indexOf(*k.byControl("edtxyf"))] = text;
    QString thrown;
    try {
        checkBeforeStoring(k, values);
    } catch (const std::exception& e) {
        thrown = QString::fromUtf8(e.what());
    }
    QCOMPARE(thrown, error);
}

void TestReceiptKinds::missingNamesOfAKind() {
    printing::Report report = printing::Report::blank();
    printing::TextObject number;
    number.name = "edtno";
    report.pages.front().objects.push_back(number);
    const QStringList outpatient = names(filledObjectsFor("mz.fr3"));
    QCOMPARE(outpatient.size(), 12);
    QCOMPARE(filledObjectsFor("zy.fr3").size(), 29);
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
    report.pages.front().objects[0].name = "EDTNO";
    QCOMPARE(printing::edits::missingNames(report, outpatient), expected);
}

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
