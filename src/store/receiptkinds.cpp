/*
 * Describes the outpatient and inpatient receipt kinds as constant tables. Each field gives its
 * role, caption, form control, stored column, template object, search column, grid title, width
 * and sample text. Each kind gives its table, template file, counter number, search page and
 * filters. The lookups walk these tables in their written order and return pointers into them,
 * which live for the whole program. storedColumns, templateObjects and resultName derive column
 * lists and names from the same entries, so they follow any entry added here.
 */
#include "store/receiptkinds.h"

#include <QFileInfo>
#include <array>
#include <limits>

namespace store {

namespace {

using enum FieldRole;

// The sample text shared by every fee, total and amount field.
constexpr const char* amountSample = "12.50";

// The outpatient receipt, 门诊医药费收据: table tmz, template mz.fr3.
constexpr ReceiptField outpatientFields[] = {
    // role, caption, control, column, template object, search column, grid title, width,
    // sample
    {Number, "NO：", "edtno", "num", "edtno", "num as NO", "NO", 117, "0000000001"},
    {Text, "姓名：", "edtname", "name", "edtname", "name as 姓名", "姓名", 107, "张三"},
    {Date, "日期：", "dtp1", "operdate", "edtdate", "strftime('%Y-%m-%d',operdate) 日期", "日期",
     113, "2016年07月06日"},
    {Fee, "中   药   费", "edtzyf", "zyf", "edtzyf", "zyf 中药费", "中药费", 86, amountSample},
    {Fee, "西   药   费", "edtxyf", "xyf", "edtxyf", "xyf 西药费", "西药费", 86, amountSample},
    {Fee, "透视照像费", "edttszxf", "tszxf", "edttszxf", "tszxf 透视照像费", "透视照像费", 89,
     amountSample},
    {Fee, "化验针炙费", "edthyzjf", "hyzjf", "edthyzjf", "hyzjf 化验针炙费", "化验针炙费", 87,
     amountSample},
    {Fee, "处置注射费", "edtczzsf", "czzsf", "edtczzsf", "czzsf 处置注射费", "处置注射费", 86,
     amountSample},
    {Fee, "手   术   费", "edtssf", "ssf", "edtssf", "ssf 手术费", "手术费", 83, amountSample},
    {Fee, "其         他", "edtqtf", "qtf", "edtqt", "qtf 其他", "其他", 87, amountSample},
    {Total, "合               计", "pnlhj", "hj", "edthj", "hj 合计", "合计", 126, amountSample},
    {Text, "支付方式", "edtmzzffs", "zffs", "edtmzzffs", "zffs 支付方式", "支付方式", 80, "现金",
     4},
    {Capitals, "合计金额(大写)", "pnlhjdx", nullptr, "edthjdx", nullptr, nullptr, 0,
     "壹拾贰元伍角"},
};

// An inpatient fee: the same name for control, column, template object and search column.
constexpr ReceiptField fee(const char* caption, const char* name, const char* title = nullptr) {
    // Every fee gets width 85 and the shared sample, and its grid title defaults to the caption:
    // fee("其他治疗", "qtzl", "其它治疗") keeps the caption 其他治疗 but titles its grid column 其它治疗.
    return {Fee, caption, name, name, name, name, title ? title : caption, 85, amountSample};
}

// The inpatient receipt, 住院费用收据: table tzy, template zy.fr3. The fees stand in the order
// the total reads them, which is also their tab order: the fee grid column by column.
constexpr ReceiptField inpatientFields[] = {
    {Number, "NO：", "EDtzyno", "num", "edtzyno", "num", "NO", 102, "0000000001"},
    {Text, "住院号：", "EDtzyh", "zyh", "edtzyh", "zyh", "住院号", 128, "Z0001"},
    {Text, "姓名：", "EDtzyname", "name", "edtzyname", "name", "姓名", 89, "张三"},
    {Text, "单位：", "EDtzydw", "dw", "edtzydw", "dw", "单位", 139, "红星机械厂"},
    {Date, "住院日期", "dtpzyrq", "zyrq", "dtpzyrq", "strftime('%Y-%m-%d',zyrq) zyrq", "住院日期",
     100, "2016年07月01日"},
    {Date, "出院日期", "dtpcyrq", "cyrq", "dtpcyrq", "strftime('%Y-%m-%d',cyrq) cyrq", "出院日期",
     100, "2016年07月06日"},
    {Days, "住院天数", "EDtzyts", "zyts", "edtzyts", "zyts", "住院天数", 65, "5"},
    fee("床位费", "cwf"),
    fee("西药费", "xyf"),
    fee("中成药", "zcy"),
    fee("中草药", "zcaoy"),
    fee("检查费", "jcf"),
    fee("治疗费", "zlf"),
    fee("放射费", "fsf"),
    fee("手术费", "ssf"),
    fee("化验费", "hyf"),
    fee("输血费", "sxf"),
    fee("输氧费", "syf"),
    fee("诊疗费", "zhenlf"),
    fee("护理费", "hlf"),
    fee("其他治疗", "qtzl", "其它治疗"),
    {Capitals, "人民币大写合计", "pnlzyhjdx", nullptr, "edthjdx", nullptr, nullptr, 0,
     "壹拾贰元伍角"},
    {Total, "小    写", "pnlzyhj", "hj", "edthj", "hj", "合计", 95, amountSample},
    {Amount, "预收款", "ysk", "ysk", "ysk", "ysk", "预收款", 85, amountSample},
    {Amount, "应交款", "yjk", "yjk", "yjk", "yjk", "应交款", 85, amountSample},
    {Amount, "应退款", "ytk", "ytk", "ytk", "ytk", "应退款", 85, amountSample},
    {Text, "支付方式", "zffs", "zffs", "zffs", "zffs", "支付方式", 70, "现金"},
    {Date, "结算日期：", "dtpjsrq", "jsrq", "dtpjsrq", "strftime('%Y-%m-%d',jsrq) jsrq", "结算日期",
     100, "2016年07月06日"},
    {Text, "结算员：", "jsy", "jsy", "jsy", "jsy", "结算员", 65, "王五"},
};

// The cashier shown by name while the account exists, by 工号 otherwise; the print time as
// stored.
constexpr StampColumn recordStamps[] = {
    {"sky", "coalesce((select name from tuser where tuser.code=sky),sky) 收款员", "收款员", 80},
    {"prtime", "prtime 打印时间", "打印时间", 170},
};

// Day groups are named by control: edtmzzffs is the outpatient 支付方式 field, while the inpatient
// kind groups by its zffs and jsy controls.
constexpr const char* outpatientDayGroups[] = {"edtmzzffs"};
constexpr const char* inpatientDayGroups[] = {"zffs", "jsy"};

// Each filter names a label and an edit box and ends with a condition fragment ending in like, one
// for each searchable column.
constexpr SearchFilter outpatientFilters[] = {
    {"Label7", "姓名：", {19, 19, 57, 23}, "EDmzname", {73, 17, 170, 31}, " and name like "},
    {"Label9", "NO：", {272, 19, 45, 23}, "EDmzno", {323, 16, 170, 31}, " and num like "},
};
// The search page's tab order, by control name; the inpatient order below puts its grid before the
// NO and 住院号 edits.
constexpr const char* outpatientSearchOrder[] = {"EDmzname", "EDmzno", "btnmzquery", "dbgrdmz"};

constexpr SearchFilter inpatientFilters[] = {
    {"Label8", "姓名：", {19, 19, 57, 23}, "EDzyname", {73, 17, 170, 31}, " and name like "},
    {"Label12", "NO：", {272, 19, 45, 23}, "EDzyno", {316, 17, 146, 31}, " and num like "},
    {"Label13", "住院号：", {487, 19, 76, 23}, "EDzyh", {560, 17, 146, 31}, " and zyh like "},
};
constexpr const char* inpatientSearchOrder[] = {"EDzyname", "btnzyquery", "dbgrd1", "EDzyno",
                                                "EDzyh"};

// The outpatient kind keeps no deposit column and no cashier control; both kinds start at version
// 1.
const ReceiptKind outpatient{
    .itype = 0,
    .name = "门诊",
    .table = "tmz",
    .templateFile = "mz.fr3",
    .dayColumn = "operdate",
    .fields = outpatientFields,
    .stamps = recordStamps,
    .paidColumn = "hj",
    .depositColumn = nullptr,
    .paymentColumn = "zffs",
    .cashierControl = nullptr,
    .dayGroups = outpatientDayGroups,
    .pageName = "ts1",
    .pageCaption = "门诊医药费收据",
    .panelName = "pnl1",
    .designButton = "btnReport",
    .designButtonCaption = "报表设计（门诊）",
    .search = {.pageName = "ts3",
               .caption = "门诊医药费收据查询",
               .prefix = "mz",
               .filters = outpatientFilters,
               .buttonName = "btnmzquery",
               .button = {712, 12, 99, 41},
               .gridName = "dbgrdmz",
               .tabOrder = outpatientSearchOrder},
    .sinceVersion = 1,
};

// itype 1 is the inpatient counter; paid is the 应交款 column yjk and the deposit is the 预收款 column
// ysk.
const ReceiptKind inpatient{
    .itype = 1,
    .name = "住院",
    .table = "tzy",
    .templateFile = "zy.fr3",
    .dayColumn = "jsrq",
    .fields = inpatientFields,
    .stamps = recordStamps,
    .paidColumn = "yjk",
    .depositColumn = "ysk",
    .paymentColumn = "zffs",
    .cashierControl = "jsy",
    .dayGroups = inpatientDayGroups,
    .pageName = "ts2",
    .pageCaption = "住院费用收据",
    .panelName = "Panel1",
    .designButton = "btnReportZY",
    .designButtonCaption = "报表设计（住院）",
    .search = {.pageName = "ts4",
               .caption = "住院费用收据查询",
               .prefix = "zy",
               .filters = inpatientFilters,
               .buttonName = "btnzyquery",
               .button = {712, 12, 99, 41},
               .gridName = "dbgrd1",
               .tabOrder = inpatientSearchOrder},
    .sinceVersion = 1,
};

// This order is the order receiptKinds returns and the lookups below search.
const std::array<const ReceiptKind*, 2> kinds{&outpatient, &inpatient};

} // namespace

bool ReceiptField::isBare() const {
    // True for days and for every role isAmount accepts; columnType gives these integer or numeric
    // columns.
    return role == FieldRole::Days || isAmount();
}

QString ReceiptField::columnType(Dialect) const {
    // The dialect is not consulted: days are integer, amounts numeric and every other field text,
    // in each store.
    if (role == FieldRole::Days)
        return QStringLiteral("integer");
    return isAmount() ? QStringLiteral("numeric") : QStringLiteral("text");
}

QString ReceiptField::resultName() const {
    const QString entry = QString::fromUtf8(searchColumn);
    // The text after the last blank: "num as NO" gives NO and "strftime('%Y-%m-%d',zyrq) zyrq"
    // gives zyrq. "num" has no blank, so lastIndexOf returns -1 and the whole of num is kept.
    return entry.mid(entry.lastIndexOf(QLatin1Char(' ')) + 1);
}

QString StampColumn::resultName() const {
    // Same rule: "prtime 打印时间" gives 打印时间.
    const QString entry = QString::fromUtf8(searchColumn);
    return entry.mid(entry.lastIndexOf(QLatin1Char(' ')) + 1);
}

const ReceiptField* ReceiptKind::byControl(const QString& control) const {
    // Exact, case-sensitive match on the control name; the first match wins.
    for (const ReceiptField& field : fields)
        if (control == QLatin1String(field.control))
            return &field;
    return nullptr;
}

const ReceiptField* ReceiptKind::byColumn(const QString& column) const {
    // Fields without a column, the Capitals rows, are skipped, so they are never found by column.
    for (const ReceiptField& field : fields)
        if (field.column && column == QLatin1String(field.column))
            return &field;
    return nullptr;
}

const ReceiptField* ReceiptKind::byRole(FieldRole role) const {
    // The first field of the role in table order: Fee on the outpatient kind gives the 中药费 field.
    for (const ReceiptField& field : fields)
        if (field.role == role)
            return &field;
    return nullptr;
}

QList<const ReceiptField*> ReceiptKind::allOf(FieldRole role) const {
    QList<const ReceiptField*> found;
    for (const ReceiptField& field : fields)
        if (field.role == role)
            found << &field;
    return found;
}

QString ReceiptKind::countedDay(const QString& alias) const {
    // The alias includes its dot. For outpatient, "r." gives
    // coalesce(substr(r.prtime,1,10),r.operdate): the first ten characters of the print time, or
    // the day column when there is no print time.
    return QStringLiteral("coalesce(substr(%1prtime,1,10),%1%2)")
        .arg(alias, QLatin1String(dayColumn));
}

QStringList ReceiptKind::storedColumns() const {
    // No version limit, so every field with a column is listed.
    return storedColumns(std::numeric_limits<int>::max());
}

QStringList ReceiptKind::storedColumns(int version) const {
    QStringList columns;
    // Fields without a column are skipped; of the rest, those whose sinceVersion is no later than
    // the given version are listed in table order.
    for (const ReceiptField& field : fields)
        if (field.column && field.sinceVersion <= version)
            columns << QString::fromLatin1(field.column);
    return columns;
}

QStringList ReceiptKind::templateObjects() const {
    QStringList names;
    // Filtered by the kind's own sinceVersion rather than a given version. Unlike storedColumns it
    // needs no column, so a Capitals row can contribute edthjdx.
    for (const ReceiptField& field : fields)
        if (field.templateObject && field.sinceVersion <= sinceVersion)
            names << QString::fromLatin1(field.templateObject);
    return names;
}

const ReceiptKind& outpatientKind() {
    return outpatient;
}

const ReceiptKind& inpatientKind() {
    return inpatient;
}

std::span<const ReceiptKind* const> receiptKinds() {
    return kinds;
}

const ReceiptKind* kindOfCounter(int itype) {
    // 0 gives the outpatient kind, 1 the inpatient kind, and any other number nullptr.
    for (const ReceiptKind* kind : kinds)
        if (kind->itype == itype)
            return kind;
    return nullptr;
}

const ReceiptKind* kindOfTemplate(const QString& fileName) {
    // Only the file name counts and case is ignored, so reports/MZ.FR3 gives the outpatient kind.
    const QString name = QFileInfo(fileName).fileName();
    for (const ReceiptKind* kind : kinds)
        if (name.compare(QLatin1String(kind->templateFile), Qt::CaseInsensitive) == 0)
            return kind;
    return nullptr;
}

} // namespace store
