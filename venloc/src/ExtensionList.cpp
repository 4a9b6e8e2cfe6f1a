/*
 * Splits the list once at construction, then tests each file name's extension against the stored
 * words.
 */
#include "ExtensionList.h"

#include "platform/cp932.h"

#include <algorithm>

ExtensionList::ExtensionList(std::string_view list)
{
    std::string_view rest = list;
    for (;;) {
        const std::size_t space = cp932::find(rest, ' ');
        // For " gif" this stores " gif" first, then "gif" on the next pass.
        const std::string_view word = space != cp932::npos && space > 0 ? rest.substr(0, space) : rest;
        if (word.empty()) {
            m_admitsEverything = true;
            return;
        }
        m_words.push_back(word);
        if (space == cp932::npos)
            return;
        rest = rest.substr(space + 1);
    }
}

bool ExtensionList::admits(std::string_view fileName) const
{
    if (m_admitsEverything)
        return true;
    const std::size_t dot = cp932::reverseFind(fileName, '.');
    // "a." gives an empty extension, which equals no stored word.
    return admitsExtension(dot == cp932::npos ? fileName : fileName.substr(dot + 1));
}

