/*
 * Keeps a set of names in an open-addressed table. A slot holds only a tag and an offset into one
 * shared text, where the name lies behind its flags and length, so growing the table moves slots
 * and leaves the names in place.
 */
#include "engine/NameSet.h"

#include "engine/NameKeys.h"

#include <algorithm>
#include <utility>

void NameSet::Reserve(std::size_t count, std::size_t textBytes)
{
    if (namekeys::SlotsFor(count) > m_slots.size())
        Rehash(namekeys::SlotsFor(count));
    m_text.reserve(textBytes + count * kHeaderBytes);
}

void NameSet::Rehash(std::size_t slots)
{
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(slots));
    for (const Slot& slot : old) {
        if (slot.text != kEmpty)
            m_slots[FreeSlot(slot.tag)] = slot;
    }
}

// The first free slot of a tag's probe.
std::size_t NameSet::FreeSlot(std::uint32_t tag) const
{
    std::size_t at = Home(tag);
    while (m_slots[at].text != kEmpty)
        at = Next(at);
    return at;
}

void NameSet::Insert(std::uint64_t key, std::string_view name, Flags flags)
{
    const std::uint32_t tag = Tag(key);
    if (!m_slots.empty()) {
        for (std::size_t at = Home(tag); m_slots[at].text != kEmpty; at = Next(at)) {
            // Different names may share a tag, so the text decides; a name already present only
            // gains flags.
            if (m_slots[at].tag == tag && Name(m_slots[at]) == name) {
                m_text[m_slots[at].text] = char(FlagsOf(m_slots[at]) | flags);
                return;
            }
        }
    }
    if (namekeys::SlotsFor(m_count + 1) > m_slots.size())
        Rehash(std::max(namekeys::SlotsFor(m_count + 1), m_slots.size() * 2));
    m_slots[FreeSlot(tag)] = {tag, std::uint32_t(m_text.size())};
    m_text += char(flags);
    // The length takes two bytes, low one first: 300 becomes 0x2c, 0x01.
    m_text += char(name.size() & 0xff);
    m_text += char(name.size() >> 8);
    m_text += name;
    ++m_count;
}
