#pragma once
// Edit boxes whose typed letters become capitals (Cyrillic included), the
// cursor staying where it was.
#include <functional>

class QLineEdit;

// Every edit by the user is upper-cased, while `enabled` (when given)
// answers true.
void TurnIntoCapitals(QLineEdit& edit, std::function<bool()> enabled = {});
