#pragma once

#include <QString>

#include <string>

// The part of an error message the dialog shows. A message quotes the field
// text, and a field can hold megabytes: a dialog taller than the screen would
// hide its buttons, and a word wider than the dialog is cut off at its edge.
// A message longer than 200 UTF-16 units keeps its first 60 and its last 60,
// which say what was wrong, joined by " … "; no character is cut in two.
// Shorter messages are shown whole.
QString ShownMessage(const std::string& message);
