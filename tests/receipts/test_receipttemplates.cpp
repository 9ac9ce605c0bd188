/*
 * Checks the shipped receipt templates against what the program expects of them. It compares the
 * inpatient file object by object with a hand-written layout table, checks that each template
 * holds the objects the program fills, and checks that captions and long filled texts fit their
 * boxes. It also checks that installing or restoring templates into a directory writes each file
 * whole and leaves a clinic's own file in place. Rows of inpatientLayout are matched to parsed
 * objects by index, so the table must follow file order. The filled-name lists feed both the
 * data-driven fill test and the sorted comparison against the rows marked filled.
 */
#include "filesizelimit.h"
#include "printing/renderer.h"
#include "printing/reportcomponent.h"
#include "printing/templatefile.h"
#include "receipts/receipttemplates.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTest>

using namespace printing;
using namespace receipts;

namespace {

// Short codes keep each table row on one line. inpatientMatchesLayout maps L, C and R to HAlign
// Left, Centre and Right, and maps T and M to VAlign Top and Centre.
enum H { L, C, R };
enum V { T, M };

// One row per template object. For rows with filled set, the text is not compared, except edtzyno,
// and filled must equal the object's shrinkToFit. The four geometry values are compared with exact
// ==, so they must be written with the same decimals the file stores, for example 480.00031.
struct Expected {
    const char* name;
    const char* text;
    bool filled;
    double left, top, width, height;
    H h;
    V v;
    bool framed;
};

// The inpatient receipt as shipped, object by object in file order.
const Expected inpatientLayout[] = {
    {"edtzyno", "NO", true, 480.00031, 24.23624, 154.96073, 18.89765, L, T, false},
    {"Memo4", "姓名：", false, 166.29932, 53.91342, 45.35436, 18.89765, L, T, false},
    {"edtzyname", "", true, 215.43321, 53.91342, 136.06308, 18.89765, L, T, false},
    {"Memo6", "单位：", false, 354.85065, 53.91342, 45.35436, 18.89765, L, T, false},
    {"edtzydw", "", true, 403.98454, 53.91342, 204.09462, 18.89765, L, T, false},
    // Wider than the layout gave it, which printed only "住院"; the number after it moved.
    {"Memo2", "住院号：", false, 11.33859, 54.47248, 56.69291, 18.89765, L, T, false},
    {"edtzyh", "", true, 68.0315, 54.47248, 94.48829, 18.89765, L, T, false},
    {"Memo11", "住院日期", false, 11.33859, 79.92919, 90.70872, 26.45671, C, M, true},
    {"dtpzyrq", "", true, 102.04731, 79.92919, 139.84261, 26.45671, L, M, true},
    {"Memo9", "出院日期", false, 241.88992, 79.92919, 86.92919, 26.45671, C, M, true},
    {"dtpcyrq", "", true, 328.81911, 79.92919, 136.06308, 26.45671, L, M, true},
    {"Memo13", "住院天数", false, 464.88219, 79.92919, 79.37013, 26.45671, C, M, true},
    {"edtzyts", "", true, 544.25232, 79.92919, 71.81107, 26.45671, R, M, true},
    {"Memo14", "项      目", false, 11.33859, 106.3859, 68.03154, 26.45671, C, M, true},
    {"Memo23", "金      额", false, 79.37013, 106.3859, 83.14966, 26.45671, C, M, true},
    {"Memo24", "项      目", false, 162.51979, 106.3859, 68.03154, 26.45671, C, M, true},
    {"Memo25", "金      额", false, 230.55133, 106.3859, 83.14966, 26.45671, C, M, true},
    {"Memo26", "项      目", false, 313.70099, 106.3859, 68.03154, 26.45671, C, M, true},
    {"Memo27", "金      额", false, 381.73253, 106.3859, 83.14966, 26.45671, C, M, true},
    {"Memo28", "项      目", false, 464.88219, 106.3859, 68.03154, 26.45671, C, M, true},
    {"Memo29", "金      额", false, 532.91373, 106.3859, 83.14966, 26.45671, C, M, true},
    {"Memo15", "床位费", false, 11.33859, 132.84261, 68.03154, 26.45671, C, M, true},
    {"cwf", "", true, 79.37013, 132.84261, 83.14966, 26.45671, R, M, true},
    {"Memo17", "检查费", false, 162.51979, 132.84261, 68.03154, 26.45671, C, M, true},
    {"jcf", "", true, 230.55133, 132.84261, 83.14966, 26.45671, R, M, true},
    {"Memo31", "化验费", false, 313.70099, 132.84261, 68.03154, 26.45671, C, M, true},
    {"hyf", "", true, 381.73253, 132.84261, 83.14966, 26.45671, R, M, true},
    {"Memo33", "护理费", false, 464.88219, 132.84261, 68.03154, 26.45671, C, M, true},
    {"hlf", "", true, 532.91373, 132.84261, 83.14966, 26.45671, R, M, true},
    {"Memo35", "西药费", false, 11.33859, 159.29932, 68.03154, 26.45671, C, M, true},
    {"xyf", "", true, 79.37013, 159.29932, 83.14966, 26.45671, R, M, true},
    {"Memo37", "治疗费", false, 162.51979, 159.29932, 68.03154, 26.45671, C, M, true},
    {"zlf", "", true, 230.55133, 159.29932, 83.14966, 26.45671, R, M, true},
    {"Memo39", "输血费", false, 313.70099, 159.29932, 68.03154, 26.45671, C, M, true},
    {"sxf", "", true, 381.73253, 159.29932, 83.14966, 26.45671, R, M, true},
    {"Memo41", "其它治疗", false, 464.88219, 159.29932, 68.03154, 26.45671, C, M, true},
    {"qtzl", "", true, 532.91373, 159.29932, 83.14966, 26.45671, R, M, true},
    {"Memo43", "中成药", false, 11.33859, 185.75603, 68.03154, 26.45671, C, M, true},
    {"zcy", "", true, 79.37013, 185.75603, 83.14966, 26.45671, R, M, true},
    {"Memo45", "放射费", false, 162.51979, 185.75603, 68.03154, 26.45671, C, M, true},
    {"fsf", "", true, 230.55133, 185.75603, 83.14966, 26.45671, R, M, true},
    {"Memo47", "输氧费", false, 313.70099, 185.75603, 68.03154, 26.45671, C, M, true},
    {"syf", "", true, 381.73253, 185.75603, 83.14966, 26.45671, R, M, true},
    {"Memo49", "", false, 464.88219, 185.75603, 68.03154, 26.45671, C, M, true},
    {"Memo50", "", false, 532.91373, 185.75603, 83.14966, 26.45671, R, M, true},
    {"Memo51", "中草药", false, 11.33859, 212.21274, 68.03154, 26.45671, C, M, true},
    {"zcaoy", "", true, 79.37013, 212.21274, 83.14966, 26.45671, R, M, true},
    {"Memo53", "手术费", false, 162.51979, 212.21274, 68.03154, 26.45671, C, M, true},
    {"ssf", "", true, 230.55133, 212.21274, 83.14966, 26.45671, R, M, true},
    {"Memo55", "诊疗费", false, 313.70099, 212.21274, 68.03154, 26.45671, C, M, true},
    {"zhenlf", "", true, 381.73253, 212.21274, 83.14966, 26.45671, R, M, true},
    {"Memo57", "", false, 464.88219, 212.21274, 68.03154, 26.45671, C, M, true},
    {"Memo58", "", false, 532.91373, 212.21274, 83.14966, 26.45671, R, M, true},
    {"Memo18", "人民币大写合计", false, 11.33859, 238.66945, 151.1812, 26.45671, C, M, true},
    {"edthjdx", "", true, 162.51979, 238.66945, 219.21274, 26.45671, L, M, true},
    {"Memo59", "小     写", false, 381.73253, 238.66945, 83.14966, 26.45671, C, M, true},
    {"edthj", "", true, 464.88219, 238.66945, 151.1812, 26.45671, R, M, true},
    {"Memo20", "结\n算", false, 11.33859, 265.12616, 30.23624, 52.91342, C, M, true},
    {"Memo61", "预收款", false, 41.57483, 265.12616, 68.03154, 26.45671, C, M, true},
    {"Memo63", "应交款", false, 109.60637, 265.12616, 68.03154, 26.45671, C, M, true},
    {"Memo65", "应退款", false, 177.63791, 265.12616, 68.03154, 26.45671, C, M, true},
    {"Memo67", "支付方式", false, 245.66945, 265.12616, 86.92919, 26.45671, C, M, true},
    // Narrowed beside the QR code.
    {"Memo21", "收讫印", false, 332.59864, 265.12616, 207.87, 52.91342, L, M, true},
    {"ysk", "", true, 41.57483, 291.58287, 68.03154, 26.45671, R, M, true},
    {"yjk", "", true, 109.60637, 291.58287, 68.03154, 26.45671, R, M, true},
    {"ytk", "", true, 177.63791, 291.58287, 68.03154, 26.45671, R, M, true},
    {"zffs", "", true, 245.66945, 291.58287, 86.92919, 26.45671, C, M, true},
    // The QR code and the check code of a signed receipt.
    {"edtqr", "", true, 548, 268, 68, 68, L, T, false},
    {"edtjym", "", true, 408.2, 351.5, 207.9, 18.9, R, T, false},
    {"Memo10", "结算日期：", false, 15.11812, 329.37817, 71.81107, 18.89765, L, T, false},
    {"dtpjsrq", "", true, 95.26778, 329.37817, 181.41744, 18.89765, L, T, false},
    {"Memo69", "结算员：", false, 340.1577, 329.37817, 60.47248, 18.89765, L, T, false},
    {"jsy", "", true, 408.18924, 329.37817, 136.06308, 18.89765, L, T, false},
    // Added to the layout: empty on a first print, "补打" on a reprint.
    {"edtbd", "", true, 11.33859, 24.23624, 68.03154, 18.89765, L, T, false},
};

// The objects each receipt kind fills, in the order they are filled.
const QStringList outpatientFilled{"edtno",    "edtname",  "edtdate",  "edtzyf", "edtxyf",
                                   "edttszxf", "edthyzjf", "edtczzsf", "edtssf", "edtqt",
                                   "edthj",    "edthjdx",  "edtbd"};
const QStringList inpatientFilled{
    "edtzyno", "edtzyh", "edtzyname", "edtzydw", "dtpzyrq", "dtpcyrq", "edtzyts", "cwf",
    "xyf",     "zcy",    "zcaoy",     "jcf",     "zlf",     "fsf",     "ssf",     "hyf",
    "sxf",     "syf",    "zhenlf",    "hlf",     "qtzl",    "edthjdx", "edthj",   "ysk",
    "yjk",     "ytk",    "zffs",      "dtpjsrq", "jsy",     "edtbd",   "edtqr",   "edtjym"};

// The macro is joined to the literal at compile time, so it must expand to a string literal. Tests
// read the files from the source tree, not from an installed copy.
QString shippedFile(const QString& name) {
    return QStringLiteral(CASHIER_SOURCE_DIR "/templates/") + name;
}

} // namespace

class TestReceiptTemplates : public QObject {
    Q_OBJECT
private slots:
    void inpatientMatchesLayout();
    void bothHoldTheObjectsTheyFill_data();
    void bothHoldTheObjectsTheyFill();
    void captionsFitTheirBoxes();
    void longFilledTextsFitTheirBoxes_data();
    void longFilledTextsFitTheirBoxes();
    void builtInCopiesAreTheRepositoryFiles();
    void installWritesOnlyMissingFiles();
    void templatesAreWrittenWholeOrNotAtAll();
    void restoreKeepsTheClinicsFileBeside();
};

// Reads zy.fr3, checks its single page's paper and margins, then walks the page objects and
// inpatientLayout side by side by index.
void TestReceiptTemplates::inpatientMatchesLayout() {
    const Report report = readTemplateFile(shippedFile("zy.fr3"));
    QCOMPARE(report.pages.size(), std::size_t(1));
    const ReportPage& page = report.pages.front();
    QCOMPARE(page.paperWidthMm, 191.0);
    QCOMPARE(page.paperHeightMm, 120.0);
    QCOMPARE(page.paperCode, 256);
    QVERIFY(!page.landscape);
    for (double margin :
         {page.marginLeftMm, page.marginTopMm, page.marginRightMm, page.marginBottomMm})
        QCOMPARE(margin, 10.0);

    // The counts must match before the loop, because inpatientLayout[i] is indexed with the
    // object's position.
    QCOMPARE(page.objects.size(), std::size(inpatientLayout));
    QStringList filled;
    for (std::size_t i = 0; i < page.objects.size(); ++i) {
        const TextObject& o = page.objects[i];
        const Expected& e = inpatientLayout[i];
        // The object name becomes the message of every failed check in this pass, so a failure
        // names the object.
        const QByteArray where = e.name;
        QVERIFY2(o.name == QLatin1String(e.name), where);
        // Captions must match their text exactly, spacing and newline included. Filled objects may
        // hold any text, except edtzyno, whose text must be "NO".
        if (!e.filled)
            QVERIFY2(o.text == QString::fromUtf8(e.text), where);
        else if (QByteArray(e.name) == "edtzyno")
            QVERIFY2(o.text == QStringLiteral("NO"), where);
        if (e.filled)
            filled << o.name;
        // Exact double comparison: a value rewritten with different rounding fails here.
        QVERIFY2(o.left == e.left && o.top == e.top && o.width == e.width && o.height == e.height,
                 where);
        QVERIFY2(o.hAlign == (e.h == L   ? HAlign::Left
                              : e.h == C ? HAlign::Centre
                                         : HAlign::Right),
                 where);
        QVERIFY2(o.vAlign == (e.v == T ? VAlign::Top : VAlign::Centre), where);
        // The check runs both ways: edtqr must be a QR code, and nothing else may be one. QR
        // objects then skip the frame and font checks below.
        QVERIFY2((o.kind == ObjectKind::QrCode) == (o.name == QLatin1String("edtqr")), where);
        if (o.kind == ObjectKind::QrCode)
            continue;
        // Framed rows need all four borders; unframed rows need none.
        QVERIFY2(o.frame == (e.framed ? Frame::all() : Frame{}), where);
        QVERIFY2(o.fontFamily == "Arial" && o.fontPixelSize == 13 && !o.bold && !o.italic, where);
        QVERIFY2(o.color == QColor(Qt::black) && o.wordWrap, where);
        // What the program fills shrinks to fit; the printed captions keep their size.
        QVERIFY2(o.shrinkToFit == e.filled, where);
    }
    // Every filled object is there once; the order of filling is the receipt page's business.
    filled.sort();
    // Sorting both sides drops the order but still counts entries, so a missing, extra or repeated
    // filled name fails the comparison.
    QStringList expected = inpatientFilled;
    expected.sort();
    QCOMPARE(filled, expected);
    QCOMPARE(report.findObject("Memo20")->text, QStringLiteral("结\n算"));
    QCOMPARE(report.findObject("Memo14")->text, QStringLiteral("项      目"));
    QCOMPARE(report.findObject("Memo59")->text, QStringLiteral("小     写"));
}

// Three rows: the outpatient and inpatient lists above, and the rj.fr3 names written inline.
void TestReceiptTemplates::bothHoldTheObjectsTheyFill_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("mz.fr3") << "mz.fr3" << outpatientFilled;
    QTest::newRow("zy.fr3") << "zy.fr3" << inpatientFilled;
    QTest::newRow("rj.fr3") << "rj.fr3"
                            << QStringList{"edtrjrange", "edtrjcaptions", "edtrjvalues",
                                           "edtrjprinted"};
}

// Every listed name must exist with a positive width and height.
void TestReceiptTemplates::bothHoldTheObjectsTheyFill() {
    QFETCH(QString, file);
    QFETCH(QStringList, names);
    const Report report = readTemplateFile(shippedFile(file));
    for (const QString& name : names) {
        const TextObject* object = report.findObject(name);
        QVERIFY2(object, qPrintable(name));
        QVERIFY2(object->width > 0 && object->height > 0, qPrintable(name));
    }
    // Names are unique ignoring case, so every fill reaches the object meant.
    QStringList seen;
    // Names are lowered before the lookup, so two objects that differ only in case fail.
    for (const TextObject& o : report.pages.front().objects) {
        QVERIFY2(!seen.contains(o.name.toLower()), qPrintable(o.name));
        seen << o.name.toLower();
    }
}

// Every caption of the shipped templates fits its box at its font, the gaps inside the box
// included: nothing prints cut.
void TestReceiptTemplates::captionsFitTheirBoxes() {
    // For every shipped template, skips the objects named by filledObjectsFor, because their text
    // is set at print time and is checked in longFilledTextsFitTheirBoxes. Every other object's
    // text must pass textFits.
    for (const QString& name : shippedTemplateNames()) {
        const Report report = readTemplateFile(shippedFile(name));
        const FilledObjects filled = filledObjectsFor(name);
        for (const TextObject& o : report.pages.front().objects) {
            if (std::any_of(filled.begin(), filled.end(),
                            [&](const FilledObject& f) { return f.name == o.name; }))
                continue;
            // The message names the file, the object and its caption.
            QVERIFY2(textFits(o), qPrintable(name + ": " + o.name + " " + o.text));
        }
    }
}

// Each template is tested twice: repeat 1 uses each sample as it is, and repeat 8 repeats it eight
// times, so a 5-character sample becomes 40 characters. rj.fr3 is not in this list.
void TestReceiptTemplates::longFilledTextsFitTheirBoxes_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("repeat");
    for (const char* file : {"mz.fr3", "zy.fr3"}) {
        QTest::addRow("%s samples", file) << QString::fromLatin1(file) << 1;
        QTest::addRow("%s long", file) << QString::fromLatin1(file) << 8;
    }
}

// Each object the program fills, with its sample and with a text many times as long (a long
// name, 单位 or 支付方式, the largest amounts), lies inside its box as drawn, and an amount
// keeps a millimetre from its box's right border.
void TestReceiptTemplates::longFilledTextsFitTheirBoxes() {
    QFETCH(QString, file);
    QFETCH(int, repeat);
    // Loads the file through ReportComponent, whose FindObject returns a mutable object, so a
    // sample can be written into the object's text.
    ReportComponent report;
    QVERIFY(report.LoadFromFile(shippedFile(file)));
    const FilledObjects filled = filledObjectsFor(file);
    // An optional object that the template lacks is skipped. Any other object must be present.
    for (const auto& [name, sample, optional] : filled) {
        TextObject* o = report.FindObject(name);
        if (!o && optional)
            continue;
        QVERIFY2(o, qPrintable(name));
        // Each object gets its own sample before its own check. Earlier objects keep their long
        // text, but each check looks only at the one object.
        o->text = sample.repeated(repeat);
        QVERIFY2(textFits(*o), qPrintable(file + ": " + name + " " + o->text));
        // For right-aligned objects, the right edge of the placed text must stay at least
        // unitsPerMm inside the box's right edge. The 1e-9 absorbs double rounding.
        if (o->hAlign == HAlign::Right) {
            const PlacedText placed = placeText(*o);
            QVERIFY2(placed.area.right() <= o->left + o->width - unitsPerMm + 1e-9,
                     qPrintable(name));
        }
    }
}

// For each shipped name, the embedded copy must equal the repository file byte for byte. Parsing
// and re-serializing those bytes must also give them back unchanged.
void TestReceiptTemplates::builtInCopiesAreTheRepositoryFiles() {
    for (const QString& name : shippedTemplateNames()) {
        QFile file(shippedFile(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(shippedTemplate(name), bytes);
        // Stored as the writer writes them, so a save without changes changes nothing.
        QCOMPARE(serializeTemplate(parseTemplate(bytes, name)), bytes);
    }
}

// A clinic's own zy.fr3 exists before the install. The install must report only the three names it
// wrote, in this order (QStringList equality is order-sensitive), and leave zy.fr3 as it was.
void TestReceiptTemplates::installWritesOnlyMissingFiles() {
    QTemporaryDir dir;
    QFile own(dir.filePath("zy.fr3"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("the clinic's own");
    own.close();
    QCOMPARE(installShippedTemplates(QDir(dir.path())),
             QStringList({"mz.fr3", "rj.fr3", "jz.fr3"}));
    QFile kept(dir.filePath("zy.fr3"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the clinic's own"));
    ReportComponent component;
    // The written mz.fr3 must load and hold edthjdx, which shows the installed file is whole.
    QVERIFY(component.LoadFromFile(dir.filePath("mz.fr3")));
    QVERIFY(component.FindObject("edthjdx"));
    // A second install finds every file present and writes nothing.
    QCOMPARE(installShippedTemplates(QDir(dir.path())), QStringList());
}

// A disk that fills while templates are written (here: a limit on the size of the files this
// process writes) leaves no half template: a missing one stays missing, an existing one whole.
void TestReceiptTemplates::templatesAreWrittenWholeOrNotAtAll() {
    QTemporaryDir dir;
    QFile own(dir.filePath("zy.fr3"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("the clinic's own");
    own.close();
    QStringList installed;
    QString error;
    {
        // The limit lasts only inside the braces, so both the install and the restore run under
        // it, and the checks after the block do not.
        const FileSizeLimit full(1024);
        installed = installShippedTemplates(QDir(dir.path()));
        bool backedUp = false;
        error = restoreShippedTemplate(QDir(dir.path()), "zy.fr3", &backedUp);
    }
    // No template counts as installed. The directory listing below confirms that none was left on
    // disk.
    QCOMPARE(installed, QStringList());
    // The error must begin with the target path in native separators, followed by " 无法写入".
    QVERIFY2(error.startsWith(QDir::toNativeSeparators(dir.filePath("zy.fr3")) + " 无法写入"),
             qPrintable(error));
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readAll(), QByteArray("the clinic's own"));
    // Only the clinic's file and the backup taken before the failed write remain. The clinic's
    // file still holds its own bytes.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             QStringList({"zy.fr3", "zy.fr3.bak"})); // the copy kept before the failed write
}

// "恢复默认模板" keeps the clinic's file beside and puts the shipped one back.
void TestReceiptTemplates::restoreKeepsTheClinicsFileBeside() {
    // The clinic's mz.fr3 holds a cut-off document. Restoring it must succeed, set backedUp, keep
    // those exact bytes in mz.fr3.bak and write the embedded copy into mz.fr3.
    QTemporaryDir dir;
    QFile own(dir.filePath("mz.fr3"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("<cashier-report version=\"1\"><page"); // half-written
    own.close();
    bool backedUp = false;
    QCOMPARE(restoreShippedTemplate(QDir(dir.path()), "mz.fr3", &backedUp), QString());
    QVERIFY(backedUp);
    QFile kept(dir.filePath("mz.fr3.bak"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("<cashier-report version=\"1\"><page"));
    QFile restored(dir.filePath("mz.fr3"));
    QVERIFY(restored.open(QIODevice::ReadOnly));
    QCOMPARE(restored.readAll(), shippedTemplate("mz.fr3"));
    // Where there is none, the shipped one is written and nothing kept.
    QCOMPARE(restoreShippedTemplate(QDir(dir.path()), "rj.fr3", &backedUp), QString());
    // backedUp is still true from the mz.fr3 restore, so this checks that the call resets it to
    // false when there was nothing to back up.
    QVERIFY(!backedUp);
    QVERIFY(!QFile::exists(dir.filePath("rj.fr3.bak")));
    // A name that is not a shipped template gives a non-empty error.
    QVERIFY(!restoreShippedTemplate(QDir(dir.path()), "other.fr3", &backedUp).isEmpty());
}

// Runs each private slot in declaration order under an application object.
QTEST_MAIN(TestReceiptTemplates)
#include "test_receipttemplates.moc"
