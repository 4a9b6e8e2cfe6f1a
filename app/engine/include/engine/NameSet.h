#pragma once

// A set of names, each found by its 64-bit key (engine/NameKeys.h) and told apart
// from a name of the same key by its text, so that a clash of keys never answers
// for a name that is not there. Each name carries a few flags of what it stands for.
// Open addressing; the texts lie in one buffer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class NameSet {
public:
    using Flags = std::uint16_t;

    void Reserve(std::size_t count);
    // Adds the name, or adds flags to those it has.
    void Insert(std::uint64_t key, std::string_view name, Flags flags = 0);
    bool Contains(std::uint64_t key, std::string_view name) const
    {
        return FlagsWhere(key, [name](std::string_view held) { return held == name; }).has_value();
    }
    // The flags of the name of that key for which same(name) is true, if the set holds
    // one; same is asked only where the keys are equal, so that a caller can put off
    // making the text it compares with until a key matches.
    template <class Same>
    std::optional<Flags> FlagsWhere(std::uint64_t key, const Same& same) const
    {
        if (m_slots.empty())
            return std::nullopt;
        for (std::size_t at = Home(key);; at = Next(at)) {
            const Slot& slot = m_slots[at];
            if (slot.key == 0)
                return std::nullopt;
            if (slot.key == key && same(Text(slot)))
                return slot.flags;
        }
    }

private:
    struct Slot {
        std::uint64_t key = 0; // 0: empty
        std::uint32_t offset = 0;
        std::uint16_t size = 0; // a name is at most 255 units of its disk
        Flags flags = 0;
    };

    std::size_t Home(std::uint64_t key) const;
    std::size_t Next(std::size_t at) const { return at + 1 == m_slots.size() ? 0 : at + 1; }
    std::string_view Text(const Slot& slot) const { return std::string_view(m_text).substr(slot.offset, slot.size); }
    void Rehash(std::size_t slots);
    std::size_t FreeSlot(std::uint64_t key) const;

    std::vector<Slot> m_slots;
    std::string m_text;
    std::size_t m_count = 0;
};
