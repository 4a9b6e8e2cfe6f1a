#include "engine/NameSet.h"

#include "engine/NameKeys.h"

#include <algorithm>
#include <utility>

std::size_t NameSet::Home(std::uint64_t key) const
{
    return namekeys::Home(key, m_slots.size());
}

void NameSet::Reserve(std::size_t count)
{
    if (namekeys::SlotsFor(count) > m_slots.size())
        Rehash(namekeys::SlotsFor(count));
}

void NameSet::Rehash(std::size_t slots)
{
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(slots));
    for (const Slot& slot : old) {
        if (slot.key != 0)
            m_slots[FreeSlot(slot.key)] = slot;
    }
}

// The first empty slot of a key's probe.
std::size_t NameSet::FreeSlot(std::uint64_t key) const
{
    std::size_t at = Home(key);
    while (m_slots[at].key != 0)
        at = Next(at);
    return at;
}

void NameSet::Insert(std::uint64_t key, std::string_view name, Flags flags)
{
    if (!m_slots.empty()) {
        for (std::size_t at = Home(key); m_slots[at].key != 0; at = Next(at)) {
            if (m_slots[at].key == key && Text(m_slots[at]) == name) {
                m_slots[at].flags |= flags;
                return;
            }
        }
    }
    if (namekeys::SlotsFor(m_count + 1) > m_slots.size())
        Rehash(std::max(namekeys::SlotsFor(m_count + 1), m_slots.size() * 2));
    m_slots[FreeSlot(key)] = {key, std::uint32_t(m_text.size()), std::uint16_t(name.size()), flags};
    m_text += name;
    ++m_count;
}
