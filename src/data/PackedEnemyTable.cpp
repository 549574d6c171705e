/*
 * Packs an enemy table into one byte string and decodes it again round by round. The rounds stand
 * back to back with no count in front, so the end of the string is the end of the table. Each
 * round is its key, its number of creatures, and then each creature's key and record. The
 * constructor and the JSON reader both write this layout and TakeRound reads it back, so a change
 * to the order or width of a field has to be made on both sides together.
 */
#include "data/PackedEnemyTable.h"

#include "data/PackedBytes.h"

#include <bit>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace data {
namespace {

using namespace packed;

// Which optional members a creature has, and its one flag.
enum CreatureBits : unsigned char {
    k_hasName = 1,
    k_dropsAnEgg = 2,
    k_hasOrbs = 4,
    k_hasEggs = 8,
    k_hasStats = 16,
};

template <class Bytes>
void AppendCreature(Bytes& bytes, const AlienData& alien) {
    // The bits tell the reader which optional parts follow, since an absent one takes no bytes: a
    // creature with only a name and stats writes 1 + 16 = 17.
    unsigned char bits = 0;
    if (alien.Name) bits |= k_hasName;
    if (alien.DropsAnEgg) bits |= k_dropsAnEgg;
    if (alien.Orbs) bits |= k_hasOrbs;
    if (alien.Eggs) bits |= k_hasEggs;
    if (alien.Stats) bits |= k_hasStats;
    bytes.push_back(static_cast<char>(bits));
    // TakeCreature fills its fields in this same order. Small numbers of either sign take one
    // byte: -64 is written as 127, while 64 becomes 128 and needs two.
    for (const int number : {alien.StartDamage, alien.OrbsToDrop, alien.Level, alien.DadudErivi, alien.Every}) {
        AppendSigned(bytes, number);
    }
    const auto floatBits = std::bit_cast<std::uint32_t>(alien.Cabronity);
    // Low byte first: 1.0 is 0x3F800000 and is written 00 00 80 3F.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((floatBits >> shift) & 0xFF));
    if (alien.Name) AppendText(bytes, *alien.Name);
    if (alien.Orbs) AppendText(bytes, *alien.Orbs);
    if (alien.Eggs) AppendText(bytes, *alien.Eggs);
    // A present but empty map sets its bit and writes a count of 0, so it comes back empty, not
    // absent.
    if (alien.Stats) {
        AppendLength(bytes, alien.Stats->size());
        for (const auto& [stat, value] : *alien.Stats) {
            AppendText(bytes, stat);
            AppendText(bytes, value);
        }
    }
}

AlienData TakeCreature(std::string_view bytes, std::size_t& at) {
    AlienData alien;
    const auto bits = static_cast<unsigned char>(bytes[at++]);
    alien.DropsAnEgg = (bits & k_dropsAnEgg) != 0;
    for (int* number : {&alien.StartDamage, &alien.OrbsToDrop, &alien.Level, &alien.DadudErivi, &alien.Every}) {
        *number = static_cast<int>(TakeSigned(bytes, at));
    }
    std::uint32_t floatBits = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The cast to unsigned char keeps a byte of 0x80 or more from sign-extending where char is
        // signed, which would set the higher bits of the result.
        floatBits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at++])) << shift;
    }
    alien.Cabronity = std::bit_cast<float>(floatBits);
    if (bits & k_hasName) alien.Name.emplace(TakeText(bytes, at));
    if (bits & k_hasOrbs) alien.Orbs.emplace(TakeText(bytes, at));
    if (bits & k_hasEggs) alien.Eggs.emplace(TakeText(bytes, at));
    if (bits & k_hasStats) {
        auto& stats = alien.Stats.emplace();
        const std::size_t count = TakeLength(bytes, at);
        stats.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // The key is taken in a statement of its own: two reads inside one call would run in
            // an unspecified order and could swap key and value.
            std::string stat(TakeText(bytes, at));
            stats.insert(std::move(stat), std::string(TakeText(bytes, at)));
        }
    }
    return alien;
}

// The round at `at`, and where the next one starts.
PackedEnemyTable::value_type TakeRound(std::string_view bytes, std::size_t& at) {
    PackedEnemyTable::value_type round;
    round.first.assign(TakeText(bytes, at));
    const std::size_t count = TakeLength(bytes, at);
    round.second.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string key(TakeText(bytes, at));
        round.second.insert(std::move(key), TakeCreature(bytes, at));
    }
    return round;
}

} // namespace

PackedEnemyTable::value_type PackedEnemyTable::const_iterator::operator*() const {
    std::size_t at = m_at;
    return TakeRound(m_bytes, at);
}

PackedEnemyTable::const_iterator& PackedEnemyTable::const_iterator::operator++() {
    // A round stores no byte length, so reaching the next one means decoding this one and dropping
    // the result. Must not be called at the end, where no bytes are left to read.
    TakeRound(m_bytes, m_at);
    return *this;
}

PackedEnemyTable::PackedEnemyTable(const EnemyTable& table) {
    for (const auto& [roundKey, round] : table) {
        AppendText(m_bytes, roundKey);
        AppendLength(m_bytes, round.size());
        for (const auto& [key, alien] : round) {
            AppendText(m_bytes, key);
            AppendCreature(m_bytes, alien);
        }
    }
    m_bytes.shrink_to_fit();
}

EnemyTable PackedEnemyTable::Unpacked() const {
    EnemyTable table;
    for (std::size_t at = 0; at < m_bytes.size();) {
        auto [key, round] = TakeRound(m_bytes, at);
        table.insert(std::move(key), std::move(round));
    }
    return table;
}

bool operator==(const PackedEnemyTable& a, const PackedEnemyTable& b) {
    // Equal bytes are equal tables; unequal ones may still hold equal floats (0 and -0).
    return a.m_bytes == b.m_bytes || a.Unpacked() == b.Unpacked();
}

} // namespace data

void json::Converter<data::PackedEnemyTable>::Write(json::Writer& writer, const data::PackedEnemyTable& table) {
    json::detail::WriteAny(writer, table.Unpacked());
}

json::Result json::Converter<data::PackedEnemyTable>::Read(const json::Value& value, data::PackedEnemyTable& out) {
    return json::Read(value, out);
}

namespace {

// The position of each entry's key among the distinct keys, in order of first appearance:
// a repeated key takes the later value in the first one's place, as a json::OrderedMap
// settles its entries.
template <class Entry>
std::vector<std::size_t>& Settled(const std::vector<Entry>& entries, std::vector<std::size_t>& kept) {
    // Up to this many entries, keys are compared one by one and the hash map stays empty; longer
    // lists use it to avoid quadratic work. The map holds positions in kept, not in entries.
    constexpr std::size_t k_scanLimit = 16;
    kept.clear();
    std::unordered_map<std::string_view, std::size_t> index;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string_view key = entries[i].first;
        std::size_t earlier = kept.size();
        if (entries.size() <= k_scanLimit) {
            for (std::size_t k = 0; k < kept.size(); ++k) {
                if (entries[kept[k]].first == key) earlier = k;
            }
        } else if (const auto found = index.find(key); found != index.end()) {
            earlier = found->second;
        } else {
            index.emplace(key, kept.size());
        }
        // For keys A, B, A, kept goes [0], [0, 1], [2, 1]: A stays first but points at its later
        // entry.
        if (earlier == kept.size()) {
            kept.push_back(i);
        } else {
            kept[earlier] = i;
        }
    }
    return kept;
}

} // namespace

// Read member by member as the maps are (the same messages, and the same rules on null,
// repeated keys and member types), packed round by round, without building the maps.
bool json::Converter<data::PackedEnemyTable>::ReadFrom(json::detail::Source& source, data::PackedEnemyTable& out,
                                                       json::detail::ReadContext& context) {
    using json::detail::SourceKind;
    const SourceKind kind = json::detail::ExpectContainer(source, SourceKind::Object, context);
    if (kind == SourceKind::Invalid) return false;
    // Emptied before the null check, so null gives an empty table. Bytes are added only after the
    // whole source has been read, so a failure further down leaves out empty too.
    out = data::PackedEnemyTable();
    if (kind == SourceKind::Null) return true;
    // The rounds are packed one after another into reused storage: each round's key, and
    // where its creatures' bytes start and end.
    struct Round {
        std::string first;
        // Offsets, not pointers, because the shared buffer may move as it grows.
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    json::detail::ScratchVector<char> byteScratch;
    std::vector<char>& bytes = byteScratch.Items();
    json::detail::ScratchVector<Round> roundScratch;
    auto& rounds = roundScratch.Items();
    json::detail::ScratchVector<std::size_t> keptScratch;
    std::vector<std::size_t>& kept = keptScratch.Items();
    const bool ok = source.Members(
        [&](std::string_view roundKey, json::detail::Source& roundSource) {
            Round& round = rounds.emplace_back();
            round.first.assign(roundKey);
            round.begin = bytes.size();
            const SourceKind roundKind = json::detail::ExpectContainer(roundSource, SourceKind::Object, context);
            if (roundKind == SourceKind::Object) {
                // The creatures are collected first because their count goes in front of them and
                // is known only once repeated keys are settled.
                json::detail::ScratchVector<std::pair<std::string, data::AlienData>> creatureScratch;
                auto& creatures = creatureScratch.Items();
                const bool read = roundSource.Members(
                    [&](std::string_view key, json::detail::Source& value) {
                        auto& entry = creatures.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                                                             std::forward_as_tuple());
                        if (json::detail::ReadAny(value, entry.second, context)) return true;
                        context.AddKey(key);
                        return false;
                    },
                    context);
                if (read) {
                    const std::vector<std::size_t>& order = Settled(creatures, kept);
                    data::packed::AppendLength(bytes, order.size());
                    for (const std::size_t i : order) {
                        data::packed::AppendText(bytes, creatures[i].first);
                        data::AppendCreature(bytes, creatures[i].second);
                    }
                    round.end = bytes.size();
                    return true;
                }
            } else if (roundKind == SourceKind::Null) {
                data::packed::AppendLength(bytes, 0);
                round.end = bytes.size();
                return true;
            }
            // Also reached when a creature failed; its key was then added before the round's, from
            // the inside out.
            context.AddKey(roundKey);
            return false;
        },
        context);
    if (!ok) return false;
    // kept can be reused here, as each round was done with its order before the next began. When a
    // round key repeats, the earlier round's bytes stay behind in the buffer and are not copied.
    const std::vector<std::size_t>& order = Settled(rounds, kept);
    std::size_t size = 0;
    for (const std::size_t i : order) {
        // Length prefix, key and creature bytes: a 2-letter key with 40 bytes of creatures needs 1
        // + 2 + 40 = 43.
        size += data::packed::LengthSize(rounds[i].first.size()) + rounds[i].first.size() + (rounds[i].end - rounds[i].begin);
    }
    // Exactly the packed size: the tables hold thousands of these.
    out.m_bytes.reserve(size);
    for (const std::size_t i : order) {
        data::packed::AppendText(out.m_bytes, rounds[i].first);
        out.m_bytes.append(bytes.data() + rounds[i].begin, rounds[i].end - rounds[i].begin);
    }
    return true;
}
