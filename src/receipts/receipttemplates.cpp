/*
 * Lists the report templates built into the program's resources, copies them into a directory
 * without overwriting anything there, and puts one back while keeping the replaced file as a
 * backup. It also builds the sample objects a template designer fills. The shipped names come from
 * the receipt kinds plus the day report and settlement templates, and each is read from the
 * resource prefix. Installing and restoring both write through writeWholeFile, whose empty return
 * means success. filledObjectsFor chooses day report, settlement or receipt-kind samples by file
 * name, and adds the clinic name only when something matched.
 */
#include "receipts/receipttemplates.h"

#include "receipts/dayreport.h"
#include "receipts/receiptkinds.h"
#include "receipts/receiptprint.h"
#include "receipts/settlement.h"
#include "receipts/templatefill.h"
#include "widgets/amounttext.h"
#include "widgets/wholefile.h"

#include <QFile>
#include <QFileInfo>

namespace receipts {

QStringList shippedTemplateNames() {
    QStringList names;
    for (const ReceiptKind* kind : receiptKinds())
        names << QString::fromLatin1(kind->templateFile);
    // The receipt kinds' templates come first, then the day report and settlement templates.
    return names << dayReportTemplate << settlementTemplate;
}

QByteArray shippedTemplate(const QString& fileName) {
    QFile file(QStringLiteral(":/templates/") + fileName);
    // A name not among the resources fails to open and gives an empty array;
    // restoreShippedTemplate uses that to tell a foreign name from a shipped one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList installShippedTemplates(const QDir& directory) {
    QStringList written;
    for (const QString& name : shippedTemplateNames()) {
        const QString path = directory.filePath(name);
        // Only a name absent from the directory is written. A failed write leaves that name out of
        // the result but does not stop the loop, so the remaining templates are still tried.
        if (!QFile::exists(path) && widgets::writeWholeFile(path, shippedTemplate(name)).isEmpty())
            written << name;
    }
    return written;
}

QString restoreShippedTemplate(const QDir& directory, const QString& name, bool* backedUp) {
    *backedUp = false;
    const QByteArray shipped = shippedTemplate(name);
    if (shipped.isEmpty())
        return QStringLiteral("%1 不是程序自带的模板").arg(name);
    const QString path = directory.filePath(name);
    // The current file is read and copied to "<name>.bak" before the shipped content replaces it.
    // If the read or the backup write fails, the function returns before the original is touched.
    if (QFile::exists(path)) {
        QFile own(path);
        if (!own.open(QIODevice::ReadOnly))
            return QStringLiteral("%1 无法读取：%2")
                .arg(QDir::toNativeSeparators(path), own.errorString());
        if (const QString error =
                widgets::writeWholeFile(path + QStringLiteral(".bak"), own.readAll());
            !error.isEmpty())
            return error;
        *backedUp = true;
    }
    // The empty text from this write is the success result.
    return widgets::writeWholeFile(path, shipped);
}

namespace {

printing::FilledObjects ownObjectsOf(const QString& fileName) {
    // Only the file-name part is compared, ignoring case, so a full path or an upper-case name
    // still resolves.
    if (QFileInfo(fileName).fileName().compare(dayReportTemplate, Qt::CaseInsensitive) == 0)
        return dayReportObjects();
    if (QFileInfo(fileName).fileName().compare(settlementTemplate, Qt::CaseInsensitive) == 0)
        return settlementObjects();
    printing::FilledObjects filled;
    const ReceiptKind* kind = kindOfTemplate(fileName);
    // A file of no receipt kind yields an empty list, which filledObjectsFor also takes as the
    // sign to leave out the clinic name.
    if (!kind)
        return filled;
    // The sample total is the sum of the sample fees, in figures and in capitals.
    QStringList fees;
    for (const ReceiptField* fee : kind->allOf(FieldRole::Fee))
        fees << QString::fromUtf8(fee->sample);
    // For example, fee samples 12.50 and 3.00 give the total 15.50, and it fills both the Total
    // and the Capitals fields.
    const widgets::ShownTotal total = widgets::totalOf(fees);
    for (const ReceiptField& field : kind->fields) {
        // Fields without a template object get no sample.
        if (!field.templateObject)
            continue;
        const QString sample = field.role == FieldRole::Total ? total.figures
                               : field.role == FieldRole::Capitals
                                   ? total.capitals
                                   : QString::fromUtf8(field.sample);
        filled.append({QString::fromLatin1(field.templateObject), sample});
    }
    // A kind with no field of its own for the cashier prints the cashier in edtsky.
    if (!kind->cashierControl)
        filled.append({cashierObject, cashierLine(QStringLiteral("王五"))});
    return filled;
}

} // namespace

printing::FilledObjects filledObjectsFor(const QString& fileName) {
    printing::FilledObjects filled = ownObjectsOf(fileName);
    // Every template of the program may print the clinic's name ("系统设置", 医院名称).
    if (!filled.isEmpty())
        filled.append({clinicNameObject, QStringLiteral("某某县人民医院"), true});
    return filled;
}

} // namespace receipts
