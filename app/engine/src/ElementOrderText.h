#pragma once

// The element order written as a line of text, for rule-set files and the command
// line: the pieces of the new name in their order, separated by spaces, each as
// "e1" to "e8" (an element) or "d1" to "d7" (a delimiter), a dropped piece with "-"
// in front ("-e3") and a delimiter given a text with the text in quotes behind it
// (d2="_", spelled like every text of a rule set). Every one of the fifteen pieces
// stands there once, as in the order editor, which moves pieces but never removes
// one. The number's position is not part of it.

#include "engine/ElementOrder.h"

#include <string>
#include <string_view>

std::string ElementOrderText(const ElementOrder& order);

// Gives order the pieces, drops and delimiter texts that text names, keeping its
// number position; false, and order unchanged, when text is not such a line or
// gives a delimiter a text the editor would refuse (more than two bytes, or a
// character that file names forbid).
bool ReadElementOrderText(std::string_view text, ElementOrder& order);
