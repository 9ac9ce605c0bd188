/*
 * Checks the template file layer: a Report model is serialized to XML bytes, written, read and
 * parsed back, and searched by object name. sampleReport builds one report that several tests
 * reuse. It has awkward text, a double with no short decimal form, a QR code, and a namesake on a
 * second page whose name differs only in case. The tests check that a round trip keeps both the
 * model and the bytes, and that name lookup folds only A to Z. They also check that
 * ReportComponent drops everything after a failed load and that each kind of damaged input throws
 * a TemplateError naming the path and the fault. Finally, random mutations must either parse or
 * throw, and a changed file must be read again.
 */
#include "printing/reportcomponent.h"
#include "printing/templatefile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace printing;

namespace {

// Builds a two-page report whose values each exercise one part of the format: escaping, number
// precision, alignment and font attributes, the QR code element and lookup across pages.
Report sampleReport() {
    Report report;
    ReportPage first;
    first.paperWidthMm = 191;
    first.paperHeightMm = 120;
    first.paperCode = 256;
    first.marginLeftMm = 10.25;
    TextObject caption;
    caption.name = "Memo1";
    // Mixes a newline, CJK characters, XML markup characters, quotes, doubled and trailing blanks,
    // so a round trip must escape all of them and keep every blank where it was.
    caption.text = "结\n算 [name] & <tag> \"quoted\"  two  blanks ";
    caption.left = 11.33859;
    caption.top = 0.1 + 0.2; // a value with no short decimal form
    caption.width = 30.23624;
    caption.height = 52.91342;
    caption.hAlign = HAlign::Centre;
    caption.vAlign = VAlign::Bottom;
    caption.frame = {true, false, true, false, 0.5};
    caption.bold = true;
    caption.italic = true;
    caption.color = QColor("#336699");
    caption.fontFamily = "SimSun";
    caption.fontPixelSize = 16;
    caption.wordWrap = false;
    first.objects.push_back(caption);
    TextObject value;
    value.name = "edtNo";
    value.left = 480.00031;
    value.width = 154.96073;
    value.height = 18.89765;
    first.objects.push_back(value);
    TextObject code;
    code.name = "edtqr";
    // A third kind of object, so the round trip also covers the QR code element and its level
    // attribute.
    code.kind = ObjectKind::QrCode;
    code.qrLevel = QrLevel::High;
    code.width = code.height = 94.5;
    code.text = "CCR1|x";
    first.objects.push_back(code);
    report.pages.push_back(first);

    // Only the landscape flag and one named object are set here; everything else keeps its
    // default, so defaults must survive writing and reading too.
    ReportPage second;
    second.landscape = true;
    TextObject again;
    again.name = "EDTNO"; // a later page's namesake is found second
    again.text = "second";
    second.objects.push_back(again);
    report.pages.push_back(second);
    return report;
}

// Writes the bytes as given into the temporary folder and returns the full path, so a test can put
// hand-made or damaged content where the loader reads it and then look for that path in the error
// message.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

const QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// An opening page tag with a valid paper size, so each damaged-file row breaks only the part it
// names.
const QByteArray goodPage = "<page paper-width=\"191\" paper-height=\"120\">";

} // namespace

class TestTemplateFile : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsModelAndBytes();
    void findIgnoresLatinCaseOnly_data();
    void findIgnoresLatinCaseOnly();
    void missingFileGivesEmptyReport();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void mutatedFilesNeverCrash();
    void saveToMissingFolderIsAnError();
    void changedFileIsReadAgain();
};

// A round trip must give an equal model, and writing the loaded model again must give the same
// bytes, so the writer's output depends only on the model.
void TestTemplateFile::roundTripKeepsModelAndBytes() {
    QTemporaryDir dir;
    const Report report = sampleReport();
    const QString path = dir.filePath("a.fr3");
    writeTemplateFile(report, path);
    const Report loaded = readTemplateFile(path);
    QVERIFY(loaded == report);
    // 0.1 + 0.2 is 0.30000000000000004 in double, so this exact comparison only passes if the
    // writer emits enough digits for the parser to rebuild the same bits.
    QCOMPARE(loaded.pages[0].objects[0].top, 0.1 + 0.2);

    const QString again = dir.filePath("b.fr3");
    writeTemplateFile(loaded, again);
    QFile a(path), b(again);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The second file, written from the parsed model, must match the first byte for byte.
    QCOMPARE(b.readAll(), a.readAll());
}

void TestTemplateFile::findIgnoresLatinCaseOnly_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");
    QTest::newRow("as written") << "edtNo"
                                << "edtNo";
    QTest::newRow("lower case") << "edtno"
                                << "edtNo";
    // The second page holds an exact-case "EDTNO", yet the first page's "edtNo" is found, so page
    // order wins over exact case.
    QTest::newRow("capitals") << "EDTNO"
                              << "edtNo";
    QTest::newRow("first of the pages") << "Memo1"
                                        << "Memo1";
    // Only whole names match; a prefix finds nothing.
    QTest::newRow("prefix is no match") << "edtN"
                                        << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTemplateFile::findIgnoresLatinCaseOnly() {
    QFETCH(QString, name);
    QFETCH(QString, found);
    Report report = sampleReport();
    const TextObject* object = report.findObject(name);
    QCOMPARE(object ? object->name : QString(), found);
    // The first page's object has no text while the second page's has "second", so an empty text
    // proves which page answered.
    if (object && found == "edtNo")
        QCOMPARE(object->text, QString()); // the first page's, not the second's

    // Only A to Z fold: other letters with case must match exactly.
    report.pages[0].objects[0].name = QStringLiteral("Σum");
    // "ΣUM" matches below because only U and M differ from the stored name and both fold; "σum"
    // fails because Σ and σ lie outside A to Z.
    QVERIFY(report.findObject(QStringLiteral("Σum")));
    QVERIFY(report.findObject(QStringLiteral("ΣUM")));
    QVERIFY(!report.findObject(QStringLiteral("σum")));
}

// A successful load followed by a failed one must leave the component with no report, no file name
// and no objects to find.
void TestTemplateFile::missingFileGivesEmptyReport() {
    QTemporaryDir dir;
    ReportComponent component;
    QVERIFY(component.LoadFromFile(writeFile(dir, "a.fr3", serializeTemplate(sampleReport()))));
    QCOMPARE(component.report().pages.size(), std::size_t(2));
    QVERIFY(component.fileName().endsWith("a.fr3"));

    // A missing file makes LoadFromFile return false, while the damaged files in
    // damagedFilesAreRefused make it throw.
    QVERIFY(!component.LoadFromFile(dir.filePath("missing.fr3")));
    QVERIFY(component.report().isEmpty());
    QVERIFY(component.fileName().isEmpty());
    QVERIFY(!component.FindObject("edtno"));
}

// Each row gives the file's bytes and a piece of text that the error message must contain.
void TestTemplateFile::damagedFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("complaint");
    // The root is opened but not closed, so each row appends its own ending, or none at all.
    const QByteArray root = header + "<cashier-report version=\"1\">";
    // An unfinished text tag with every required attribute, so a row can add one bad attribute or
    // body and then close it.
    const QByteArray text = "<text name=\"a\" left=\"1\" top=\"2\" width=\"3\" height=\"4\"";
    QTest::newRow("empty file") << QByteArray() << "不是可读的模板";
    QTest::newRow("not XML") << QByteArray("PK\x03\x04 binary") << "不是可读的模板";
    QTest::newRow("another XML") << header + "<html/>"
                                 << "不是收据模板";
    QTest::newRow("truncated") << root + goodPage + text + ">x</te"
                               << "不是可读的模板";
    // The bytes stop right after the page opens; the parser must refuse them instead of returning
    // a shorter report.
    QTest::newRow("no end") << root + goodPage << "不是可读的模板";
    QTest::newRow("no version") << header + "<cashier-report>" + "</cashier-report>"
                                << "缺少属性 version";
    QTest::newRow("wrong version") << header + "<cashier-report version=\"2\"></cashier-report>"
                                   << "本程序读取版本 1";
    QTest::newRow("unknown element") << root + "<band/></cashier-report>"
                                     << "<band>";
    QTest::newRow("unknown object kind") << root + goodPage + "<picture/></page></cashier-report>"
                                         << "不是可用的对象种类";
    QTest::newRow("a QR code's unknown level")
        << root + goodPage +
               "<qrcode name=\"q\" level=\"X\" left=\"1\" top=\"2\" width=\"3\" "
               "height=\"4\"/></page></cashier-report>"
        << "level=\"X\" 不是可用的值";
    QTest::newRow("paper width missing")
        << root + "<page paper-height=\"120\"></page></cashier-report>"
        << "paper-width";
    QTest::newRow("paper not a number")
        << root + "<page paper-width=\"wide\" paper-height=\"120\"></page></cashier-report>"
        << "不是数字";
    QTest::newRow("name missing")
        << root + goodPage + "<text left=\"1\" top=\"2\" width=\"3\" height=\"4\">x</text>" +
               "</page></cashier-report>"
        << "缺少属性 name";
    QTest::newRow("left not a number")
        << root + goodPage +
               "<text name=\"a\" left=\"1,5\" top=\"2\" width=\"3\" height=\"4\"/></page>"
               "</cashier-report>"
        << "left=\"1,5\"";
    QTest::newRow("infinite width")
        << root + goodPage +
               "<text name=\"a\" left=\"1\" top=\"2\" width=\"inf\" height=\"4\"/></page>"
               "</cashier-report>"
        << "不是数字";
    QTest::newRow("negative height")
        << root + goodPage +
               "<text name=\"a\" left=\"1\" top=\"2\" width=\"3\" height=\"-4\"/></page>"
               "</cashier-report>"
        << "小于零";
    QTest::newRow("bad alignment")
        << root + goodPage + text + " halign=\"middle\"/></page></cashier-report>"
        << "halign";
    QTest::newRow("bad frame") << root + goodPage + text +
                                      " frame=\"all\"/></page></cashier-report>"
                               << "frame";
    QTest::newRow("bad font size")
        << root + goodPage + text + " font-size=\"0\"/></page></cashier-report>"
        << "font-size";
    QTest::newRow("object beyond the designer's 2000 mm")
        << root + goodPage +
               "<text name=\"a\" left=\"1\" top=\"2\" width=\"7560\" height=\"4\"/></page>"
               "</cashier-report>"
        << "width=\"7560\" 超出设计器的范围";
    QTest::newRow("paper beyond the designer's 2000 mm")
        << root + "<page paper-width=\"2001\" paper-height=\"120\"></page></cashier-report>"
        << "paper-width=\"2001\" 超出设计器的范围";
    // 200,000 attributes of about 12 bytes each come to roughly 2.4 MB, which is under the byte
    // limit, so the message must come from the 64-attribute limit.
    QByteArray flood = root + goodPage + "<text name=\"a\"";
    for (int i = 0; i < 200000; ++i)
        flood += " a" + QByteArray::number(i) + "=\"1\"";
    QTest::newRow("200,000 attributes on one element") << flood + "/></page></cashier-report>"
                                                       << "一个元素的属性超过 64 个";
    QByteArray many = root + goodPage;
    // The loop runs from 0 to maximumTemplateObjects inclusive, writing one object more than the
    // limit allows.
    for (int i = 0; i <= maximumTemplateObjects; ++i)
        many += "<text name=\"m" + QByteArray::number(i) +
                "\" left=\"1\" top=\"2\" width=\"3\" height=\"4\"/>";
    QTest::newRow("more than 10,000 objects") << many + "</page></cashier-report>"
                                              << "含有超过 10000 个对象";
    // maximumTemplateBytes characters of body, plus the markup around them, put the file just over
    // the size limit.
    QTest::newRow("larger than 8 MB")
        << root + goodPage + text + ">" + QByteArray(maximumTemplateBytes, 'x') +
               "</text></page></cashier-report>"
        << "大于 8 MB";
    // The comment's a=1 b=2 and the quoted "a>b=c" must not be read as attributes or tag ends, so
    // the only fault left to report is frame="no".
    QTest::newRow("quoted brackets and comments do not count")
        << root + "<!-- a=1 b=2 -->" + goodPage + text + " font-family=\"a>b=c\"" +
               " frame=\"no\"/></page></cashier-report>"
        << "frame=\"no\"";
    QTest::newRow("element inside a text")
        << root + goodPage + text + "><b>x</b></text></page></cashier-report>"
        << "不是可读的模板";
}

void TestTemplateFile::damagedFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, complaint);
    QTemporaryDir dir;
    ReportComponent component;
    // A good file is loaded first so that the end of the test can show the failed load also
    // discarded it.
    QVERIFY(component.LoadFromFile(writeFile(dir, "good.fr3", serializeTemplate(sampleReport()))));
    const QString path = writeFile(dir, "bad.fr3", bytes);
    // LoadFromFile must throw for every row; if it returns, the test fails at QFAIL.
    try {
        component.LoadFromFile(path);
        QFAIL("the damaged file was taken");
    } catch (const TemplateError& error) {
        const QString message = QString::fromUtf8(error.what());
        QVERIFY2(message.contains(path), qPrintable(message));
        QVERIFY2(message.contains(complaint), qPrintable(message));
    }
    // Nothing of the damaged file, and nothing of the one loaded before, is left.
    QVERIFY(component.report().isEmpty());
    QVERIFY(component.fileName().isEmpty());
}

void TestTemplateFile::mutatedFilesNeverCrash() {
    // Random damage to a real template: every result is a whole report or a TemplateError.
    const QByteArray original = serializeTemplate(sampleReport());
    // The fixed seed gives every run the same 5000 mutations, so a failure can be reproduced.
    QRandomGenerator rng(1211);
    int refused = 0;
    for (int i = 0; i < 5000; ++i) {
        QByteArray bytes = original;
        // Each copy gets one to four edits: a cut, a byte changed, up to 19 bytes removed, or one
        // markup character inserted.
        const int edits = 1 + int(rng.bounded(4));
        // Edits stop once a cut leaves nothing, because the position draw needs a non-empty range.
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const int at = int(rng.bounded(bytes.size()));
            switch (rng.bounded(4)) {
            case 0:
                bytes.truncate(at);
                break;
            case 1:
                bytes[at] = char(rng.bounded(256));
                break;
            case 2:
                bytes.remove(at, int(rng.bounded(20)));
                break;
            default:
                bytes.insert(at, "<\"&>"[rng.bounded(4)]);
                break;
            }
        }
        try {
            // Parses the bytes directly; the name given is only used in error messages.
            const Report report = parseTemplate(bytes, "mutated.fr3");
            for (const ReportPage& page : report.pages)
                QVERIFY(page.paperWidthMm > 0 && page.paperHeightMm > 0);
        } catch (const TemplateError&) {
            ++refused;
        }
    }
    // More than a fifth of the mutations must be refused, which shows the parser rejects damage
    // and does not accept everything.
    QVERIFY(refused > 1000);
}

void TestTemplateFile::saveToMissingFolderIsAnError() {
    QTemporaryDir dir;
    // Writing into a folder that does not exist must throw a TemplateError.
    QVERIFY_THROWS_EXCEPTION(TemplateError,
                             writeTemplateFile(sampleReport(), dir.filePath("no/such/dir.fr3")));
}

// A file read once is read again whenever it changed since: written in place with a text of
// the same length (same size, same file), replaced by a designer's save, or damaged.
void TestTemplateFile::changedFileIsReadAgain() {
    QTemporaryDir dir;
    const QString path = dir.filePath("mz.fr3");
    Report report = sampleReport();
    report.findObject("edtno")->text = QStringLiteral("NO");
    writeTemplateFile(report, path);
    // Two reads of an unchanged file give the same report.
    QCOMPARE(readTemplateFile(path), report);
    QCOMPARE(readTemplateFile(path), report);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const QByteArray before = serializeTemplate(report);
    // The file's bytes equal serializeTemplate's output, so writeTemplateFile writes exactly those
    // bytes.
    QCOMPARE(bytes, before);
    // Changing N to X keeps the file's length, so its size alone cannot show that the file
    // changed.
    const qsizetype at = bytes.indexOf(">NO<");
    QVERIFY(at > 0);
    bytes[at + 1] = 'X';
    QVERIFY(file.seek(0));
    // Writes from the start of the same open file, keeping both the size and the file itself.
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QCOMPARE(readTemplateFile(path).findObject("edtno")->text, QStringLiteral("XO"));

    report.findObject("edtno")->text = QStringLiteral("AB");
    // A full rewrite, the way a designer's save replaces the file.
    writeTemplateFile(report, path);
    QCOMPARE(readTemplateFile(path).findObject("edtno")->text, QStringLiteral("AB"));

    // Cutting the file to half its length makes the next read throw instead of returning the last
    // good report.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.left(bytes.size() / 2));
    file.close();
    QVERIFY_THROWS_EXCEPTION(TemplateError, readTemplateFile(path));
}

QTEST_GUILESS_MAIN(TestTemplateFile)
#include "test_templatefile.moc"
