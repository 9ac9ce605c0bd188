/*
 * Installs itself as the dialog module's answerer for as long as it lives, and answers each dialog
 * handed over according to its kind, checked in this order: report preview, file dialog, text
 * input, message box, then anything else. Each kind takes from the front of its own queue, so a
 * queued answer of one kind is never used up by a dialog of another kind. What was seen goes into
 * lists the test reads afterwards; clear() empties only the boxes seen and the previews.
 */
#include "modalanswerer.h"

#include "printing/reportpreview.h"
#include "widgets/dialogs.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>

ModalAnswerer::ModalAnswerer(QObject* parent) : QObject(parent) {
    // The lambda captures this, so the destructor has to replace it before the object is gone.
    widgets::setModalAnswerer([this](QDialog& dialog) { answerDialog(dialog); });
}

ModalAnswerer::~ModalAnswerer() {
    // Hands the seam an empty function, so no later call reaches this destroyed object.
    widgets::setModalAnswerer({});
}

// Boxes and input labels share m_seen, so this lists both in the order they were seen.
QStringList ModalAnswerer::texts() const {
    QStringList result;
    for (const Seen& s : m_seen)
        result << s.text;
    return result;
}

QString ModalAnswerer::previewText(const QString& object) const {
    if (m_previews.isEmpty())
        return {};
    // Only the most recent preview is searched, never an earlier one.
    const printing::TextObject* found = m_previews.last().findObject(object);
    return found ? found->text : QString();
}

void ModalAnswerer::answerDialog(QDialog& dialog) {
    if (auto* preview = qobject_cast<printing::ReportPreview*>(&dialog)) {
        m_previews.append(preview->prepared());
        dialog.setResult(QDialog::Rejected);
        return;
    }
    if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
        const QStringList proposed = files->selectedFiles();
        // Records the title and the first proposed file, e.g. "Save|a.pdf"; with no proposal
        // nothing follows the "|".
        m_fileDialogs << files->windowTitle() + QLatin1Char('|') +
                             (proposed.isEmpty() ? QString() : proposed.first());
        m_fileFilters << files->nameFilters().join(QStringLiteral(";;"));
        const QString chosen = m_files.empty() ? QString() : m_files.front();
        if (!m_files.empty())
            m_files.pop_front();
        // With the queue empty, or an empty path queued, the result stays as built, Rejected by
        // default, so the dialog is cancelled.
        if (!chosen.isEmpty()) {
            files->selectFile(chosen);
            files->setResult(QDialog::Accepted);
        }
        return;
    }
    if (auto* input = qobject_cast<QInputDialog*>(&dialog)) {
        // Recorded like a box with no icon, OK and Cancel, and OK as default, so its label shows
        // up in texts().
        m_seen.append({input->windowTitle(), input->labelText(), QMessageBox::NoIcon,
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok});
        const std::optional<QString> text = m_inputs.empty() ? std::nullopt : m_inputs.front();
        if (!m_inputs.empty())
            m_inputs.pop_front();
        if (text) {
            input->setTextValue(*text);
            input->setResult(QDialog::Accepted);
        }
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        const QMessageBox::StandardButton defaultButton =
            box->defaultButton() ? box->standardButton(box->defaultButton())
                                 : QMessageBox::NoButton;
        m_seen.append(
            {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), defaultButton});
        QAbstractButton* button = nullptr;
        // If the box lacks the queued button, button() gives null and the default button, then the
        // escape button, is used instead; the queued answer is used up either way.
        if (!m_answers.empty()) {
            button = box->button(m_answers.front());
            m_answers.pop_front();
        }
        if (!button)
            button = box->defaultButton();
        if (!button)
            button = box->escapeButton();
        if (button)
            button->click();
        return;
    }
    if (m_handlers.empty())
        return;
    // Moved out and popped before the call, so a dialog the handler itself opens goes to the next
    // handler in line.
    const std::function<void(QDialog&)> handler = std::move(m_handlers.front());
    m_handlers.pop_front();
    handler(dialog);
}
