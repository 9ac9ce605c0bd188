#pragma once

class QLabel;
class QLineEdit;

namespace widgets {

// Amounts and their capitals show their whole text in their cells, however large the amount:
// the type shrinks from the size the cell was designed with until the text fits on its one
// line, as the printed receipt does, and grows back for shorter texts.

// Fits the field's text now and after every change of it.
void keepTextWhole(QLineEdit* field);

// Fits the label's text now; called after each setText (a label tells no one of it).
void fitText(QLabel* label);

} // namespace widgets
