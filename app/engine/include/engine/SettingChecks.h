#pragma once

// The checks of the texts a user gives the rules, free of any front end: each answers
// what is wrong with a text, and the front end says it in its own words.

#include <string_view>

enum class SettingProblem {
    None,
    ForbiddenChar,  // a character that file names forbid: \ * : ? / < > |
    FullWidthFirst, // the standard delimiters begin with a full-width character
    TooLong,        // more than kMaxMarkBytes bytes
};

// The standard delimiters may hold no forbidden character, and their first character
// must be half-width. An empty set is accepted.
SettingProblem StdDelimsProblem(std::string_view text);

// The specified delimiter string may hold no forbidden character and at most
// kMaxMarkBytes bytes.
SettingProblem MarkDelimProblem(std::string_view text);

// The replacement text may hold at most kMaxMarkBytes bytes; it may hold any
// character, since it is checked nowhere else either.
SettingProblem ReplaceTextProblem(std::string_view text);
