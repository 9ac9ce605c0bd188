/*
 * Loads a print template, checks it holds every object a fill needs, and writes texts into those
 * objects. prepareTemplate wraps the check and shows its message, so callers only test the result
 * before calling fillTemplate.
 */
#include "receipts/templatefill.h"

#include "printing/reportcomponent.h"
#include "printing/templatefile.h"
#include "widgets/dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace receipts {

// A load that returns false means the file was not found; a TemplateError means it was found but
// could not be read, and its reason is added. Every missing object is listed, not only the first.
QString loadTemplateForFill(printing::ReportComponent& report, const QString& fileName,
                            const QStringList& objectNames) {
    // Named with its whole path: the cashier, or the clinic's IT person, can find it.
    const QString path = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    try {
        if (!report.LoadFromFile(fileName))
            return QStringLiteral("找不到打印模板 %1").arg(path);
    } catch (const printing::TemplateError& error) {
        return QStringLiteral("打印模板 %1 无法读取，可在“系统设置”中恢复默认模板：%2")
            .arg(path, QString::fromUtf8(error.what()));
    }
    QStringList missing;
    for (const QString& name : objectNames)
        if (!report.FindObject(name))
            missing << name;
    if (!missing.isEmpty())
        return QStringLiteral("打印模板 %1 缺少对象：%2")
            .arg(fileName, missing.join(QStringLiteral("、")));
    return {};
}

bool prepareTemplate(printing::ReportComponent& report, const QString& fileName,
                     const QStringList& objectNames) {
    const QString problem = loadTemplateForFill(report, fileName, objectNames);
    if (!problem.isEmpty())
        widgets::showMessage(problem);
    return problem.isEmpty();
}

// Names the template lacks are skipped without a message, and a later fill for the same name
// overwrites an earlier one.
void fillTemplate(printing::ReportComponent& report, const std::vector<Fill>& fills) {
    for (const auto& [name, text] : fills)
        if (printing::TextObject* object = report.FindObject(name))
            object->text = text;
}

} // namespace receipts
