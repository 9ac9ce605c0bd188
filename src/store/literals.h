#pragma once

#include <QString>

namespace store {

// A text as an SQL quoted literal: wrapped in single quotes, every single quote doubled.
QString quoted(const QString& text);

// Whether a field's text may go into a statement bare: optional blanks, an optional sign,
// digits with at most one point and at least one digit, an optional exponent with digits,
// optional blanks; with wholeNumber, digits only after the sign. Anything else could change
// the statement beyond its own column's value, so it is never written bare.
bool isPlainNumberLiteral(const QString& text, bool wholeNumber = false);

// Whether a typed text can be stored and read back as it is: valid UTF-16 (every surrogate
// paired) without control characters (C0, DEL, C1), NUL among them.
bool isStorableText(const QString& text);

// The first character of a text that shows nothing or changes the direction of what follows
// (U+200B–U+200F, U+202A–U+202E, U+2066–U+2069, U+FEFF), as "U+202E"; the empty text when
// there is none. Such a character can make a stored text read otherwise than it is.
QString invisibleCharacter(const QString& text);

} // namespace store
