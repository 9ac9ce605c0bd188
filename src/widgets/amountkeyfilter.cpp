/*
 * Filters the key presses, clicks and input-method commits of the amount fields it watches. watch
 * turns input methods off and installs the filter. eventFilter then selects the whole text on
 * focus, swallows the click that would spoil that selection, and judges each key press through
 * typedCharacter and admits. Returning true drops an event before the field sees it; returning
 * false lets the field type the admitted character itself.
 */
#include "widgets/amountkeyfilter.h"

#include "widgets/focusmove.h"
#include "widgets/guard.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace widgets {

void AmountKeyFilter::watch(QWidget* field) {
    field->setAttribute(Qt::WA_InputMethodEnabled, false);
    field->installEventFilter(this);
}

// Ctrl without Alt maps letters to control characters: Ctrl+C gives 'C'−'A'+1 = 3, which admits
// refuses, so the shortcut beeps and is dropped. Ctrl+[ through Ctrl+_ give 27 to 31. A DEL (0x7f)
// text counts as typing nothing.
std::optional<char16_t> AmountKeyFilter::typedCharacter(const QKeyEvent* event) {
    const int key = event->key();
    switch (key) {
    case Qt::Key_Backspace:
        return u'\b';
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return u'\r';
    case Qt::Key_Escape:
        return char16_t(27);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return std::nullopt;
    default:
        break;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return char16_t(key - Qt::Key_A + 1);
        if (key >= Qt::Key_BracketLeft && key <= Qt::Key_Underscore)
            return char16_t(key - Qt::Key_BracketLeft + 27);
    }
    const QString text = event->text();
    if (text.isEmpty() || text.front() == QChar(0x7f))
        return std::nullopt;
    return text.front().unicode();
}

bool AmountKeyFilter::admits(char16_t c) {
    return c == u'\b' || c == u'\r' || c == 27 || c == u'.' || (c >= u'0' && c <= u'9');
}

bool AmountKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType())
        return false;
    auto* field = static_cast<QWidget*>(watched);

    // The whole amount is selected whenever the field takes the focus, by the mouse too, so the
    // next digit replaces it rather than joining "0.00".
    if (event->type() == QEvent::FocusIn) {
        // The select-all waits for the event loop, so it runs after the focus change has been
        // handled. The hasFocus check skips it if the focus has already moved on. With the edit as
        // context object, the call is dropped if the edit is destroyed first.
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            QTimer::singleShot(0, edit, [edit] {
                if (edit->hasFocus())
                    edit->selectAll();
            });
        return false;
    }
    // After giving the focus, the press is eaten. The FocusIn branch then selects all and no
    // cursor is placed. A press on a field that already has the focus passes through and places
    // the cursor as usual.
    if (event->type() == QEvent::MouseButtonPress && !field->hasFocus()) {
        field->setFocus(Qt::MouseFocusReason);
        return true; // the press would place the cursor and undo the selection
    }
    if (event->type() == QEvent::InputMethod) {
        const QString commit = static_cast<QInputMethodEvent*>(event)->commitString();
        // One refused character drops the whole commit. Characters below space are refused too,
        // although admits takes Backspace, Enter and Escape.
        for (QChar c : commit) {
            if (!admits(c.unicode()) || c.unicode() < u' ')
                return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;

    const auto* key = static_cast<QKeyEvent*>(event);
    // Checked before typedCharacter, which would turn Ctrl+A into 1 and refuse it.
    if (key->matches(QKeySequence::SelectAll)) {
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
        return true;
    }
    const std::optional<char16_t> typed = typedCharacter(key);
    if (!typed)
        return false;
    if (!admits(*typed)) {
        // A key that types nothing here is heard, so "1e5" does not pass for "15" unnoticed.
        QApplication::beep();
        return true;
    }
    // Enter moves the focus on like Tab; returning false still lets the field itself see the
    // press.
    if (*typed == u'\r')
        widgets::guarded([field] { widgets::moveFocusLikeTab(field); });
    return false;
}

} // namespace widgets
