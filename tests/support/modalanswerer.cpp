#include "modalanswerer.h"

#include "printing/reportpreview.h"
#include <QAbstractButton>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>

ModalAnswerer::ModalAnswerer(QObject* parent) : QObject(parent) {
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start();
}

QStringList ModalAnswerer::texts() const {
    QStringList result;
    for (const Seen& s : m_seen)
        result << s.text;
    return result;
}

QString ModalAnswerer::previewText(const QString& object) const {
    if (m_previews.isEmpty())
        return {};
    const printing::TextObject* found = m_previews.last().findObject(object);
    return found ? found->text : QString();
}

void ModalAnswerer::poll() {
    if (auto* preview = qobject_cast<printing::ReportPreview*>(QApplication::activeModalWidget())) {
        if (preview->isVisible() && !preview->property("answered").toBool()) {
            // A preview window serves print after print: it is answered each time it shows.
            preview->setProperty("answered", true);
            m_previews.append(preview->prepared());
            preview->reject();
            preview->setProperty("answered", false);
        }
        return;
    }
    if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        if (files->isVisible() && !files->property("answered").toBool() && !m_files.empty()) {
            files->setProperty("answered", true);
            const QStringList proposed = files->selectedFiles();
            m_fileDialogs << files->windowTitle() + QLatin1Char('|') +
                                 (proposed.isEmpty() ? QString() : proposed.first());
            const QString chosen = m_files.front();
            m_files.pop_front();
            if (chosen.isEmpty()) {
                files->reject();
            } else {
                files->selectFile(chosen);
                QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
            }
        }
        return;
    }
    if (auto* input = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
        if (input->isVisible() && !input->property("answered").toBool() && !m_inputs.empty()) {
            input->setProperty("answered", true);
            m_seen.append({input->windowTitle(), input->labelText(), QMessageBox::NoIcon,
                           QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok});
            const std::optional<QString> text = m_inputs.front();
            m_inputs.pop_front();
            if (text) {
                input->setTextValue(*text);
                input->accept();
            } else {
                input->reject();
            }
        }
        return;
    }
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("answered").toBool())
        return;
    box->setProperty("answered", true);

    QMessageBox::StandardButton defaultButton =
        box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
    m_seen.append(
        {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), defaultButton});

    QAbstractButton* button = nullptr;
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
    else
        box->reject();
}
