/*
 * Runs every modal dialog through runModal. runModal either shows the dialog with exec or, when a
 * ModalAnswerer is installed, hands the dialog to it and returns the result it left. The message
 * boxes, the text prompt and both file choosers build their dialog on the stack and go through
 * runModal, so an installed answerer decides for the user everywhere at once. The answerer is a
 * function-local static, created on first use and kept until replaced.
 */
#include "widgets/dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

namespace widgets {

namespace {

ModalAnswerer& answerer() {
    static ModalAnswerer installed;
    return installed;
}

QStringList filterList(const QString& filters) {
    return filters.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
}

QString chosenFile(QFileDialog& dialog) {
    // An accepted dialog with no selection gives the empty text through value(0).
    if (runModal(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

QString applicationTitle() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// Appends a full stop unless the last character's code is '.' or lower. "Disk full" gets one;
// "Disk full." and "Failed!" ('!' is below '.') do not; an empty message stays empty.
QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

int runModal(QDialog& dialog) {
    if (!answerer())
        return dialog.exec();
    // Rejected is set first, so an answerer that does nothing leaves the dialog cancelled.
    dialog.setResult(QDialog::Rejected);
    // A copy: the answerer may open further dialogs, or be replaced, while it answers.
    const ModalAnswerer answer = answerer();
    answer(dialog);
    return dialog.result();
}

void setModalAnswerer(ModalAnswerer answer) {
    answerer() = std::move(answer);
}

QMessageBox::StandardButton ask(QMessageBox::Icon icon, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton,
                                QMessageBox::StandardButton escapeButton, QWidget* parent) {
    // Plain text format keeps characters such as '<' in messages from being read as markup.
    QMessageBox box(icon, applicationTitle(), text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    if (escapeButton != QMessageBox::NoButton)
        box.setEscapeButton(escapeButton);
    runModal(box);
    // Closing a box by its title bar presses its escape button.
    if (QAbstractButton* clicked = box.clickedButton())
        return box.standardButton(clicked);
    if (QAbstractButton* escape = box.escapeButton())
        return box.standardButton(escape);
    return QMessageBox::NoButton;
}

void showMessage(const QString& text) {
    ask(QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok);
}

void showStandardErrorBox(const QString& message) {
    ask(QMessageBox::Critical, errorBoxText(message), QMessageBox::Ok, QMessageBox::Ok);
}

QMessageBox::StandardButton askYesNo(const QString& text,
                                     QMessageBox::StandardButton defaultButton) {
    return ask(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, defaultButton,
               QMessageBox::No);
}

std::optional<QString> askText(const QString& title, const QString& label, const QString& initial) {
    // With no active window the prompt has no parent and opens as its own top-level window.
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(initial);
    if (runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString chooseFileToSave(QWidget* parent, const QString& title, const QString& proposed,
                         const QString& filters, QString* chosenFilter) {
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filterList(filters));
    // The question before a file is replaced is asked here, like every other.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QFileInfo file(proposed);
    dialog.setDirectory(file.absolutePath());
    dialog.selectFile(file.fileName());
    // Declining to replace a file reopens the same dialog with its folder and filter kept. Only a
    // path that is new or confirmed leaves the loop; a cancel returns the empty text and leaves
    // chosenFilter untouched.
    for (;;) {
        const QString path = chosenFile(dialog);
        if (path.isEmpty())
            return {};
        if (QFileInfo::exists(path) &&
            askYesNo(QStringLiteral("%1 已经存在。\n要替换它吗?").arg(QFileInfo(path).fileName()),
                     QMessageBox::No) != QMessageBox::Yes)
            continue; // back to the dialog, to choose another name
        if (chosenFilter)
            *chosenFilter = dialog.selectedNameFilter();
        return path;
    }
}

QString chooseFileToOpen(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filters) {
    QFileDialog dialog(parent, title, folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filterList(filters));
    return chosenFile(dialog);
}

} // namespace widgets
