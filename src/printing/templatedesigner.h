#pragma once

#include "printing/filledobjects.h"
#include "printing/reportmodel.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QStatusBar;
class QScrollArea;

namespace printing {

class DesignCanvas;
class DesignDocument;
class PropertyPanel;

// The template designer: a window of its own, opened modally, on one report. The page drawn
// as it prints with a millimetre grid, a property panel, undo and redo, save to the file the
// report came from (or a chosen "*.fr3" file), a preview with sample values, and a line that
// names the objects the program fills which the template lacks.
class TemplateDesigner : public QDialog {
    Q_OBJECT
public:
    // `filled`: the objects the program fills in this kind of template.
    TemplateDesigner(Report report, const QString& fileName, FilledObjects filled,
                     QWidget* parent = nullptr);
    ~TemplateDesigner() override;

    DesignDocument& document() { return *m_document; }
    DesignCanvas& canvas() { return *m_canvas; }

    // Saves to the report's file, asking for a name when it has none; false when not saved.
    bool save();
    bool saveAs();
    // Previews the report with sample values in the objects the program fills.
    void preview();

    // The report with each filled object's sample text.
    static Report withSampleValues(Report report, const FilledObjects& filled);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateTitle();
    void updateMissingNames();
    // Sizes and places the designer inside its screen, title bar in view.
    void fitScreen();
    // Tells in the status line where the template was saved.
    void showSaved();
    void editSelection(const QString& what, int kind);

    DesignDocument* m_document;
    DesignCanvas* m_canvas;
    PropertyPanel* m_properties;
    QScrollArea* m_scroll;
    QLabel* m_missing;
    QStatusBar* m_status;
    FilledObjects m_filled;
};

} // namespace printing
