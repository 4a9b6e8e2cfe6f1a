#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

// An extension list such as "jpg gif png", read once into the words a file's
// extension is compared with. The words are views into the list text, which must
// outlive this object.
//
// The words come out exactly as the step-by-step match defines them: at each space
// the text before it is a word, except that a space at the very start makes the whole
// remaining text one word (so a leading or doubled space never yields an empty word),
// and an empty word, which only the end of the list can give, admits every file.
class ExtensionList {
public:
    explicit ExtensionList(std::string_view list);

    // Whether a file of this name is listed: the text after its last dot (or the
    // whole name when it has none) equals one of the words byte for byte.
    bool admits(std::string_view fileName) const;
    // The same test on an extension already cut from its name.
    bool admitsExtension(std::string_view extension) const
    {
        return m_admitsEverything || std::find(m_words.begin(), m_words.end(), extension) != m_words.end();
    }
    bool admitsEverything() const { return m_admitsEverything; }

private:
    std::vector<std::string_view> m_words;
    bool m_admitsEverything = false;
};
