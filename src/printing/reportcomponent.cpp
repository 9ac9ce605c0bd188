#include "printing/reportcomponent.h"

#include "printing/reportpreview.h"
#include "printing/templatedesigner.h"
#include "printing/templatefile.h"

#include <QFileInfo>

namespace printing {

bool ReportComponent::LoadFromFile(const QString& fileName) {
    m_report = Report();
    m_fileName.clear();
    m_documentName.clear();
    if (!QFileInfo(fileName).isFile())
        return false;
    m_report = readTemplateFile(fileName);
    m_fileName = fileName;
    return true;
}

void ReportComponent::DesignReport(const FilledObjects& filled) {
    static bool designerOpen = false;
    if (designerOpen)
        return;
    designerOpen = true;
    struct Reopen {
        ~Reopen() { designerOpen = false; }
    } reopen;
    TemplateDesigner designer(m_report.isEmpty() ? Report::blank() : m_report, m_fileName, filled);
    designer.exec();
}

void ReportComponent::ShowReport() {
    ReportPreview preview(m_report, nullptr, QFileInfo(m_fileName).fileName(), m_documentName);
    preview.exec();
}

} // namespace printing
