#pragma once

// A set of names, each found by its 64-bit key (engine/NameKeys.h) and told apart
// from a name of the same key by its text, so that a clash of keys never answers
// for a name that is not there. Each name carries a few flags of what it stands for.
// Open addressing over slots of eight bytes, as a set of bare keys would take: each
// slot holds 32 bits of its key, which also place it, and where its name lies in one
// buffer of texts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class NameSet {
public:
    using Flags = std::uint8_t;

    // Allocates at once what count names of textBytes bytes in all take.
    void Reserve(std::size_t count, std::size_t textBytes);
    // Adds the name, or adds flags to those it has.
    void Insert(std::uint64_t key, std::string_view name, Flags flags = 0);
    bool Contains(std::uint64_t key, std::string_view name) const
    {
        return FlagsWhere(key, [name](std::string_view held) { return held == name; }).has_value();
    }
    // The flags of the name of that key for which same(name) is true, if the set holds
    // one; same is asked only where the keys agree, so that a caller can put off
    // making the text it compares with until then.
    template <class Same>
    std::optional<Flags> FlagsWhere(std::uint64_t key, const Same& same) const
    {
        if (m_slots.empty())
            return std::nullopt;
        const std::uint32_t tag = Tag(key);
        for (std::size_t at = Home(tag);; at = Next(at)) {
            const Slot& slot = m_slots[at];
            if (slot.text == kEmpty)
                return std::nullopt;
            if (slot.tag == tag && same(Name(slot)))
                return FlagsOf(slot);
        }
    }

private:
    static constexpr std::uint32_t kEmpty = 0xffffffffu;
    // In the buffer, each name is its flags, its length in two bytes (low byte
    // first), and its bytes.
    static constexpr std::size_t kHeaderBytes = 3;
    struct Slot {
        std::uint32_t tag = 0;      // the low 32 bits of the key
        std::uint32_t text = kEmpty; // where the name lies in m_text; kEmpty: a free slot
    };

    static std::uint32_t Tag(std::uint64_t key) { return std::uint32_t(key); }
    // Where a tag's probe begins: the keys are mixed, so their bits spread evenly.
    std::size_t Home(std::uint32_t tag) const { return std::size_t(std::uint64_t(tag) * m_slots.size() >> 32); }
    std::size_t Next(std::size_t at) const { return at + 1 == m_slots.size() ? 0 : at + 1; }
    std::string_view Name(const Slot& slot) const
    {
        const auto byte = [this](std::size_t at) { return std::size_t(static_cast<unsigned char>(m_text[at])); };
        return std::string_view(m_text).substr(slot.text + kHeaderBytes,
                                               byte(slot.text + 1) | byte(slot.text + 2) << 8);
    }
    Flags FlagsOf(const Slot& slot) const { return Flags(m_text[slot.text]); }
    void Rehash(std::size_t slots);
    std::size_t FreeSlot(std::uint32_t tag) const;

    std::vector<Slot> m_slots;
    std::string m_text;
    std::size_t m_count = 0;
};
