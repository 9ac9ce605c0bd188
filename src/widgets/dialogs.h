#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace widgets {

// Every dialog of the program opens here: message boxes and questions, text inputs, file
// choices, and every other modal dialog (the preview, the designer, the print and page set-up
// dialogs) through runModal(). Tests answer them through one seam, setModalAnswerer(): the
// dialog is built as it would be shown, handed to the answerer instead of being run, and its
// result is whatever the answerer left in it (rejected unless it says otherwise).

// The caption of every box the program shows: the executable's file name without extension.
QString applicationTitle();

// The text the standard error box shows: a full stop is appended when the last character's
// code is above the full stop's.
QString errorBoxText(const QString& message);

// Runs a modal dialog and returns its result: exec(), or the answerer's answer.
int runModal(QDialog& dialog);

// Replaces running dialogs by a call of `answerer` with the dialog, built and not shown; the
// empty function brings the real dialogs back. For tests.
using ModalAnswerer = std::function<void(QDialog& dialog)>;
void setModalAnswerer(ModalAnswerer answerer);

// Every box below is application-modal and centred on the screen. None is a child of a
// window, so a box can open from any handler, even while the window is showing its pages.

// The message, one OK button.
void showMessage(const QString& text);

// The standard error box: a stop icon, one OK button and errorBoxText(message).
void showStandardErrorBox(const QString& message);

// A confirmation with Yes and No. Escape and the close button answer No.
QMessageBox::StandardButton
askYesNo(const QString& text, QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// A box with any buttons; Escape and the close button answer `escapeButton` (NoButton: the
// box's own choice). The button pressed.
QMessageBox::StandardButton ask(QMessageBox::Icon icon, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton,
                                QMessageBox::StandardButton escapeButton = QMessageBox::NoButton,
                                QWidget* parent = nullptr);

// A line of text: the text typed, or nothing when cancelled.
std::optional<QString> askText(const QString& title, const QString& label,
                               const QString& initial = QString());

// The file to write: the dialog proposes `proposed` (a path: its folder and name), offers the
// filters ("Excel 工作簿 (*.xlsx);;CSV 文件 (*.csv)") and asks before a file is replaced. The
// empty text when cancelled; *chosenFilter, when given, gets the filter chosen.
QString chooseFileToSave(QWidget* parent, const QString& title, const QString& proposed,
                         const QString& filters, QString* chosenFilter = nullptr);

// An existing file to read, starting in `folder`; the empty text when cancelled.
QString chooseFileToOpen(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filters);

} // namespace widgets
