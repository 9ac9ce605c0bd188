#pragma once

#include "printing/reportmodel.h"

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <optional>

// Answers the modal message boxes the code under test opens. Each box that appears is
// recorded (caption, text, icon, buttons) and answered with the next queued answer; with the
// queue empty it gets its default button, or else its escape button. A report preview that
// opens is recorded with the report it shows and closed.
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

    void answer(QMessageBox::StandardButton button) { m_answers.push_back(button); }
    // The next file dialog chooses this file; an empty path cancels it. A file dialog with no
    // choice queued is left to the test.
    void chooseFile(const QString& path) { m_files.push_back(path); }
    // The next text input dialog gets this text and OK; nothing cancels it. Its label is
    // recorded among texts().
    void enterText(std::optional<QString> text) { m_inputs.push_back(std::move(text)); }
    // The title and the proposed file of each file dialog seen.
    const QStringList& fileDialogs() const { return m_fileDialogs; }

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
    void poll();

    QTimer m_timer;
    std::deque<QMessageBox::StandardButton> m_answers;
    std::deque<QString> m_files;
    std::deque<std::optional<QString>> m_inputs;
    QStringList m_fileDialogs;
    QList<Seen> m_seen;
    QList<printing::Report> m_previews;
};
