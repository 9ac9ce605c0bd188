/*
 * Loads one template into the component, opens the designer on it, and shows it filled in a
 * preview window that is built once and reused. ShowReport writes the standing texts into matching
 * objects just before presenting, so they win over whatever the program filled in those objects.
 */
#include "printing/reportcomponent.h"

#include "printing/reportpreview.h"
#include "printing/templatedesigner.h"
#include "printing/templatefile.h"
#include "widgets/dialogs.h"

#include <QFileInfo>

namespace printing {

bool ReportComponent::LoadFromFile(const QString& fileName) {
    // Everything is cleared before reading, so a missing file, or a TemplateError thrown while
    // reading, leaves the component empty with no file name.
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
    // A function-local static, shared by every component, so at most one designer is open at a
    // time; the Reopen guard's destructor clears it however the function leaves, a throw from
    // runModal included.
    static bool designerOpen = false;
    if (designerOpen)
        return;
    designerOpen = true;
    struct Reopen {
        ~Reopen() { designerOpen = false; }
    } reopen;
    TemplateDesigner designer(m_report.isEmpty() ? Report::blank() : m_report, m_fileName, filled);
    widgets::runModal(designer);
}

void ReportComponent::ShowReport() {
    // The standing texts are written into m_report itself and stay there after the preview closes;
    // a name no object matches is skipped.
    for (auto standing = m_standing.cbegin(); standing != m_standing.cend(); ++standing)
        if (TextObject* object = FindObject(standing.key()))
            object->text = standing.value();
    // One preview window serves every print of the component: built once, it opens at once.
    const QString templateName = QFileInfo(m_fileName).fileName();
    // present takes the report by value, so the preview works on a copy of m_report.
    if (m_preview)
        m_preview->present(m_report, templateName, m_documentName);
    else
        m_preview =
            std::make_unique<ReportPreview>(m_report, nullptr, templateName, m_documentName);
    widgets::runModal(*m_preview);
}

ReportComponent::ReportComponent() = default;
ReportComponent::~ReportComponent() = default;

} // namespace printing
