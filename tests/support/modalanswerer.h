#pragma once

#include "printing/reportmodel.h"

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

class QDialog;

// Answers the dialogs the code under test opens, through the dialog module's seam: while it
// exists, no dialog runs; each is handed here as it was built. Each box is recorded (caption,
// text, icon, buttons) and answered with the next queued answer; with the queue empty it gets
// its default button, or else its escape button. A report preview is recorded with the
// report it shows and closed. A text input takes the next queued text, a file dialog the
// next queued file; any other dialog (the designer, the page set-up, the print dialog) goes
// to the next queued handler, or is rejected.
class ModalAnswerer : public QObject {
    Q_OBJECT
public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };

    explicit ModalAnswerer(QObject* parent = nullptr);
    ~ModalAnswerer() override;

    void answer(QMessageBox::StandardButton button) { m_answers.push_back(button); }
    // The next file dialog chooses this file; an empty path cancels it.
    void chooseFile(const QString& path) { m_files.push_back(path); }
    // The next text input dialog gets this text and OK; nothing cancels it. Its label is
    // recorded among texts().
    void enterText(std::optional<QString> text) { m_inputs.push_back(std::move(text)); }
    // The next dialog of any other kind goes to `handler`, which may drive it and leaves its
    // result in it (accept(), reject(), done()). A failing check inside returns from the
    // handler and leaves the dialog rejected.
    void handleDialog(std::function<void(QDialog&)> handler) {
        m_handlers.push_back(std::move(handler));
    }
    // The title and the proposed file of each file dialog seen.
    const QStringList& fileDialogs() const { return m_fileDialogs; }
    // The name filters each file dialog seen offered, joined by ";;".
    const QStringList& fileFilters() const { return m_fileFilters; }

    const QList<Seen>& seen() const { return m_seen; }
    QStringList texts() const;
    const QList<printing::Report>& previews() const { return m_previews; }
    // The text of a named object in the last preview, or a null text.
    QString previewText(const QString& object) const;
    void clear() {
        m_seen.clear();
        m_previews.clear();
    }

private:
    void answerDialog(QDialog& dialog);

    std::deque<QMessageBox::StandardButton> m_answers;
    std::deque<QString> m_files;
    std::deque<std::optional<QString>> m_inputs;
    std::deque<std::function<void(QDialog&)>> m_handlers;
    QStringList m_fileDialogs;
    QStringList m_fileFilters;
    QList<Seen> m_seen;
    QList<printing::Report> m_previews;
};
