#pragma once

// The JSON forms of the wire and of the stored profile.
//
// Declare a record once; that one declaration drives both the writer and the reader:
//
//     enum class Rarity : std::int32_t { Common, Rare, Epic };
//
//     struct Egg {
//         int Level = 1;                                    // constructor values survive missing members
//         std::string Name;
//         std::optional<float> Power;                       // absent: null
//         std::vector<Rarity> Bag;                          // [] when empty; enums as numbers
//         json::OrderedMap<Rarity, int> Counts;             // keys written by element name
//         json::OrderedMap<Nest, int> Hits;                 // keys by json::KeyConverter<Nest>
//         std::array<std::array<int, 5>, 7> Grid{};         // [x][y], written as nested arrays
//         json::DateTime Hatched;                           // "2024-02-29T13:05:09.123Z"
//         json::Value Meta;                                 // free-form
//
//         static constexpr auto JsonMembers() {
//             return std::tuple{
//                 json::Member("Level", &Egg::Level),
//                 json::Member("name", &Egg::Name),         // the wire name may differ
//                 json::Member("Power", &Egg::Power),
//                 json::Member("cologbag", &Egg::Bag),
//                 json::Member("Counts", &Egg::Counts),
//                 json::Member("Hits", &Egg::Hits, json::Lenient),  // written, skipped on read
//                 json::Member("Grid", &Egg::Grid),
//                 json::Member("Hatched", &Egg::Hatched),
//                 json::Member("Meta", &Egg::Meta),
//                 json::Derived("Strength", [](const Egg& e) { return e.Level * 10; }),  // written only
//             };
//         }
//     };
//     // Once per enumeration, next to it, at global scope:
//     KARVO_JSON_ENUM(Rarity, Common, Rare, Epic);
//
//     std::string text = json::Write(egg);          // compact, members in declared order
//     json::Result result = json::Read(text, egg);  // or json::Read(someJsonValue, egg)
//     if (!result) log(result.Message());           // "cologbag[2]: "Pink" is not an element name"
//
// Writing: every member in declared order; absent optionals as null; enums as numbers;
// floats by json::FormatFloat; date-times by DateTime::ToString. Maps are objects: string
// keys as they are, integer keys in decimal, enum keys by element name, other keys by
// their KeyConverter.
// json::Writer streams custom forms token by token; json::WriteTo(writer, value) writes a
// declared value into it.
//
// Reading fills an existing object: members missing from the text keep their values,
// unknown members are ignored, a key names the member of exactly that name, else the first
// one matching it ignoring ASCII case, and a repeated key overwrites the earlier one.
// Integers must be integral and in range; numbers inside strings are accepted; floats are
// parsed straight from their text. Null gives nullopt for an optional, the empty value for
// a string, container or record, and an error for a number, bool, enum or date-time. On any
// error the target is left unchanged and the message names the path. Malformed text is an
// error, never a crash; nesting is bounded.
//
// A type with a form of its own specialises json::Converter<T> (json/Record.h).

#include "json/DateTime.h"
#include "json/HeapOptional.h"
#include "json/NumberFormat.h"
#include "json/OrderedMap.h"
#include "json/PaddedText.h"
#include "json/Record.h"
#include "json/Result.h"
#include "json/Value.h"
#include "json/Writer.h"
#include "json/detail/Reader.h"
#include "json/detail/TextParse.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace json {

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsOptional<HeapOptional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

template <class T>
struct IsOrderedMap : std::false_type {};
template <class K, class V>
struct IsOrderedMap<OrderedMap<K, V>> : std::true_type {};

template <class T>
inline constexpr bool k_alwaysFalse = false;

template <class T>
const auto& MembersOf() {
    static const auto members = RecordTraits<T>::Members();
    return members;
}

template <class T>
const auto& MemberNamesOf() {
    static const auto names = std::apply(
        [](const auto&... member) { return std::array<std::string_view, sizeof...(member)>{member.name...}; },
        MembersOf<T>());
    return names;
}

// Element names are matched exactly first, then ignoring case; an enum without names has none.
template <class E>
bool LookUpEnumName(std::string_view name, std::int64_t& value) {
    if constexpr (NamedEnum<E>) {
        for (const auto& entry : k_enumNames<E>) {
            if (entry.name == name) {
                value = static_cast<std::int64_t>(entry.value);
                return true;
            }
        }
        for (const auto& entry : k_enumNames<E>) {
            if (EqualsIgnoreCase(entry.name, name)) {
                value = static_cast<std::int64_t>(entry.value);
                return true;
            }
        }
    }
    return false;
}

template <class E>
inline constexpr auto k_enumLookup = [](std::string_view name, std::int64_t& value) {
    return LookUpEnumName<E>(name, value);
};

template <class E>
inline constexpr std::int64_t k_enumMin =
    static_cast<std::int64_t>(std::numeric_limits<std::underlying_type_t<E>>::min());
template <class E>
inline constexpr std::int64_t k_enumMax = static_cast<std::int64_t>(
    std::min<std::uint64_t>(std::numeric_limits<std::underlying_type_t<E>>::max(),
                            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));

// ----- Writing -----------------------------------------------------------------------

void WriteTree(Writer& writer, const Value& value);

template <class T>
void WriteAny(Writer& writer, const T& value);

template <class K>
void WriteKey(Writer& writer, const K& key) {
    if constexpr (std::is_convertible_v<const K&, std::string_view>) {
        writer.Key(std::string_view(key));
    } else if constexpr (ConvertedKey<K>) {
        writer.Key(std::string_view(KeyConverter<K>::Write(key)));
    } else if constexpr (std::is_enum_v<K>) {
        if constexpr (NamedEnum<K>) {
            const std::string_view name = EnumToName(key);
            if (!name.empty()) {
                writer.Key(name);
                return;
            }
        }
        writer.Key(std::to_string(static_cast<std::underlying_type_t<K>>(key)));
    } else if constexpr (std::is_integral_v<K> && !std::is_same_v<K, bool>) {
        writer.Key(std::to_string(key));
    } else {
        static_assert(k_alwaysFalse<K>, "map keys must be strings, integers, enums or declare a KeyConverter");
    }
}

template <class T, class M>
void WriteMember(Writer& writer, const T& record, const FieldMember<T, M>& member) {
    writer.Key(member.name);
    WriteAny(writer, record.*member.pointer);
}

template <class T, class G>
void WriteMember(Writer& writer, const T& record, const DerivedMember<G>& member) {
    writer.Key(member.name);
    WriteAny(writer, std::invoke(member.getter, record));
}

template <class T>
void WriteAny(Writer& writer, const T& value) {
    if constexpr (Converted<T>) {
        Converter<T>::Write(writer, value);
    } else if constexpr (std::is_same_v<T, Value>) {
        WriteTree(writer, value);
    } else if constexpr (std::is_arithmetic_v<T>) {
        writer.Value(value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        writer.Value(std::string_view(value));
    } else if constexpr (std::is_same_v<T, DateTime>) {
        writer.Value(value.ToString());
    } else if constexpr (std::is_enum_v<T>) {
        writer.Value(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (IsOptional<T>::value) {
        if (value) {
            WriteAny(writer, *value);
        } else {
            writer.Null();
        }
    } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
        writer.BeginArray();
        for (const auto& item : value) WriteAny(writer, static_cast<const typename T::value_type&>(item));
        writer.EndArray();
    } else if constexpr (IsOrderedMap<T>::value) {
        writer.BeginObject();
        for (const auto& [key, item] : value) {
            WriteKey(writer, key);
            WriteAny(writer, item);
        }
        writer.EndObject();
    } else if constexpr (Record<T>) {
        writer.BeginObject();
        std::apply([&](const auto&... member) { (WriteMember(writer, value, member), ...); }, MembersOf<T>());
        writer.EndObject();
    } else {
        static_assert(k_alwaysFalse<T>, "no JSON form: declare JsonMembers(), RecordTraits or a Converter");
    }
}

// ----- Reading -----------------------------------------------------------------------

// The calling thread's list of scratch pools (see ScratchVector), for ReleaseScratch.
std::vector<void (*)()>& ScratchReleasers();
// Whether the calling thread's reads give back large scratch storage as they go (see
// json::ScratchTrimScope).
bool& ScratchTrimming();

// Reused storage for the items of one container while it is read: a container's final
// size is known only at its end, and growing it item by item would allocate and move its
// storage again and again. Each thread keeps, per item type, one vector per nesting level
// in use (a map of maps of one type takes two); they keep their capacity from one read to
// the next, so a document read again allocates nothing here. json::ReleaseScratch gives
// the memory back. Inside a json::ScratchTrimScope, storage above k_keptBytes goes as soon
// as its container is read: the few containers that large (a whole table) would otherwise
// hold their copy through the rest of the document, at the read's peak.
template <class E>
class ScratchVector {
public:
    static constexpr std::size_t k_keptBytes = 64 * 1024;

    ScratchVector() : m_pool(Pool()) {
        if (m_pool.used == m_pool.levels.size()) m_pool.levels.emplace_back();
        m_items = &m_pool.levels[m_pool.used++];
    }
    ~ScratchVector() {
        if (ScratchTrimming() && m_items->capacity() * sizeof(E) > k_keptBytes) {
            std::vector<E>().swap(*m_items);
        } else {
            m_items->clear();
        }
        --m_pool.used;
    }
    ScratchVector(const ScratchVector&) = delete;
    ScratchVector& operator=(const ScratchVector&) = delete;

    std::vector<E>& Items() { return *m_items; }

private:
    struct Levels {
        Levels() {
            ScratchReleasers().push_back([] {
                Levels& pool = Pool();
                // Levels in use belong to a read still running on this thread.
                for (std::size_t i = pool.used; i < pool.levels.size(); ++i) std::vector<E>().swap(pool.levels[i]);
            });
        }
        // A deque, so that a level added deeper down never moves the ones in use.
        std::deque<std::vector<E>> levels;
        std::size_t used = 0;
    };
    static Levels& Pool() {
        thread_local Levels pool;
        return pool;
    }

    Levels& m_pool;
    std::vector<E>* m_items;
};

template <class T>
bool ReadAny(Source& source, T& out, ReadContext& context);

template <class K>
bool ParseKey(std::string_view text, K& out, ReadContext& context) {
    if constexpr (std::is_same_v<K, std::string>) {
        out.assign(text);
        return true;
    } else if constexpr (ConvertedKey<K>) {
        const Result result = KeyConverter<K>::Read(text, out);
        return result ? true : context.Fail(result.Message());
    } else if constexpr (std::is_enum_v<K>) {
        std::int64_t value = 0;
        if (!ParseEnumKey(text, value, k_enumMin<K>, k_enumMax<K>, k_enumLookup<K>, context)) return false;
        out = static_cast<K>(value);
        return true;
    } else if constexpr (std::is_integral_v<K> && std::is_signed_v<K>) {
        std::int64_t value = 0;
        if (!ParseSignedKey(text, value, std::numeric_limits<K>::min(), std::numeric_limits<K>::max(), context)) {
            return false;
        }
        out = static_cast<K>(value);
        return true;
    } else if constexpr (std::is_integral_v<K> && !std::is_same_v<K, bool>) {
        std::uint64_t value = 0;
        if (!ParseUnsignedKey(text, value, std::numeric_limits<K>::max(), context)) return false;
        out = static_cast<K>(value);
        return true;
    } else {
        static_assert(k_alwaysFalse<K>, "map keys must be strings, integers, enums or declare a KeyConverter");
    }
}

template <class T, class M>
bool ReadMember(const FieldMember<T, M>& member, Source& source, T& record, ReadContext& context) {
    if (member.read == MemberRead::Lenient) return source.Skip(context);
    if (ReadAny(source, record.*member.pointer, context)) return true;
    context.AddKey(member.name);
    return false;
}

template <class T, class G>
bool ReadMember(const DerivedMember<G>&, Source& source, T&, ReadContext& context) {
    return source.Skip(context);
}

// The declaration as a constant, so that a member's name and pointer fold into the code
// reading it.
template <class T>
inline constexpr auto k_membersOf = RecordTraits<T>::Members();

// Reads the member at `index` of T's declaration: one case per member, each with its
// reader inlined, chosen by a switch on the index the key named.
template <class T, std::size_t I = 0>
[[gnu::always_inline]] inline bool ReadMemberIndexed(std::size_t index, Source& source, T& record,
                                                     ReadContext& context) {
    constexpr std::size_t k_count = std::tuple_size_v<std::remove_cvref_t<decltype(RecordTraits<T>::Members())>>;
    if constexpr (I + 4 <= k_count) {
        switch (index - I) {
        case 0: return ReadMember(std::get<I>(k_membersOf<T>), source, record, context);
        case 1: return ReadMember(std::get<I + 1>(k_membersOf<T>), source, record, context);
        case 2: return ReadMember(std::get<I + 2>(k_membersOf<T>), source, record, context);
        case 3: return ReadMember(std::get<I + 3>(k_membersOf<T>), source, record, context);
        default: return ReadMemberIndexed<T, I + 4>(index, source, record, context);
        }
    } else if constexpr (I < k_count) {
        if (index == I) return ReadMember(std::get<I>(k_membersOf<T>), source, record, context);
        return ReadMemberIndexed<T, I + 1>(index, source, record, context);
    } else {
        return false;
    }
}

// What a record's reader looks up per key, built once per record type: the member names
// and the first member of each name.
template <class T>
struct RecordReadTable {
    static constexpr std::size_t k_count = std::tuple_size_v<std::remove_cvref_t<decltype(RecordTraits<T>::Members())>>;

    std::array<std::string_view, k_count> names{};
    std::array<std::size_t, k_count> firstOfName{};

    MemberNameTable Names() const { return {names.data(), firstOfName.data(), k_count}; }
};

template <class T>
const RecordReadTable<T>& ReadTableOf() {
    static const RecordReadTable<T> table = [] {
        RecordReadTable<T> built;
        built.names = MemberNamesOf<T>();
        for (std::size_t i = 0; i < built.k_count; ++i) {
            built.firstOfName[i] = i;
            for (std::size_t j = 0; j < i; ++j) {
                if (built.names[j] == built.names[i]) {
                    built.firstOfName[i] = j;
                    break;
                }
            }
        }
        return built;
    }();
    return table;
}

template <class T>
bool ReadRecord(Source& source, T& out, ReadContext& context) {
    const SourceKind kind = ExpectContainer(source, SourceKind::Object, context);
    if (kind == SourceKind::Invalid) return false;
    if (kind == SourceKind::Null) {
        out = T{};
        return true;
    }
    const MemberNameTable names = ReadTableOf<T>().Names();
    std::size_t expected = 0;
    return source.Members(
        [&](std::string_view key, Source& value) {
            const std::size_t index = FindMemberName(names, key, expected);
            if (index == names.count) {
                if (value.Skip(context)) return true;
                context.AddKey(key);
                return false;
            }
            expected = index + 1;
            return ReadMemberIndexed(index, value, out, context);
        },
        context);
}

// A converter that also declares
//     static bool ReadFrom(json::detail::Source& source, T& out, json::detail::ReadContext& context);
// is read straight from the document instead of through a generic value (a small record
// read tens of thousands of times in one document). Same contract as the reads here:
// false after recording the error in the context; `out` is discarded then.
template <class T>
concept ReadsFromSource = requires(Source& source, T& out, ReadContext& context) {
    { Converter<T>::ReadFrom(source, out, context) } -> std::same_as<bool>;
};

template <class T>
bool ReadAny(Source& source, T& out, ReadContext& context) {
    if constexpr (ReadsFromSource<T>) {
        return Converter<T>::ReadFrom(source, out, context);
    } else if constexpr (Converted<T>) {
        Value tree;
        if (!ReadTree(source, tree, context)) return false;
        T converted = out;
        const Result result = Converter<T>::Read(tree, converted);
        if (!result) return context.Fail(result.Message());
        out = std::move(converted);
        return true;
    } else if constexpr (std::is_same_v<T, Value>) {
        return ReadTree(source, out, context);
    } else if constexpr (std::is_same_v<T, bool>) {
        return ReadBool(source, out, context);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        std::int64_t value = 0;
        if (!source.ReadSigned(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), context)) {
            return false;
        }
        out = static_cast<T>(value);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        std::uint64_t value = 0;
        if (!source.ReadUnsigned(value, std::numeric_limits<T>::max(), context)) return false;
        out = static_cast<T>(value);
        return true;
    } else if constexpr (std::is_same_v<T, float>) {
        return source.ReadFloat(out, context);
    } else if constexpr (std::is_same_v<T, double>) {
        return ReadDouble(source, out, context);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return source.ReadString(out, context);
    } else if constexpr (std::is_same_v<T, DateTime>) {
        return ReadDateTime(source, out, context);
    } else if constexpr (std::is_enum_v<T>) {
        std::int64_t value = 0;
        if (!ReadEnumValue(source, value, k_enumMin<T>, k_enumMax<T>, k_enumLookup<T>, context)) return false;
        out = static_cast<T>(value);
        return true;
    } else if constexpr (IsOptional<T>::value) {
        const SourceKind kind = source.Kind(context);
        if (kind == SourceKind::Invalid) return false;
        if (kind == SourceKind::Null) {
            if (!source.Null(context)) return false;
            out.reset();
            return true;
        }
        if (!out) out.emplace();
        return ReadAny(source, *out, context);
    } else if constexpr (IsVector<T>::value) {
        // Items are read in place into reused scratch storage, then moved into storage of
        // exactly their number (a failed read discards the whole copy being read into).
        const SourceKind kind = ExpectContainer(source, SourceKind::Array, context);
        if (kind == SourceKind::Invalid) return false;
        out.clear();
        if (kind == SourceKind::Null) return true;
        using Item = typename T::value_type;
        if constexpr (std::is_same_v<typename T::reference, Item&>) {
            ScratchVector<Item> scratch;
            std::vector<Item>& items = scratch.Items();
            const bool ok = source.Elements(
                [&](Source& element) {
                    if (ReadAny(element, items.emplace_back(), context)) return true;
                    context.AddIndex(items.size() - 1);
                    return false;
                },
                context);
            if (!ok) return false;
            out.reserve(items.size());
            for (Item& item : items) out.push_back(std::move(item));
            return true;
        } else {  // std::vector<bool>, whose items are no objects
            return source.Elements(
                [&](Source& element) {
                    Item item{};
                    if (ReadAny(element, item, context)) {
                        out.push_back(std::move(item));
                        return true;
                    }
                    context.AddIndex(out.size());
                    return false;
                },
                context);
        }
    } else if constexpr (IsArray<T>::value) {
        const SourceKind kind = ExpectContainer(source, SourceKind::Array, context);
        if (kind == SourceKind::Invalid) return false;
        T items{};
        if (kind == SourceKind::Array) {
            std::size_t count = 0;
            const bool ok = source.Elements(
                [&](Source& element) {
                    if (count == items.size()) return false;
                    const std::size_t index = count++;
                    if (ReadAny(element, items[index], context)) return true;
                    context.AddIndex(index);
                    return false;
                },
                context);
            if (!ok && context.Failed()) return false;
            if (!ok || count != items.size()) {
                return context.Fail("expected " + std::to_string(items.size()) + " items");
            }
        }
        out = items;
        return true;
    } else if constexpr (IsOrderedMap<T>::value) {
        // Entries are read in place into reused scratch storage, then settled into the map
        // in their order: an entry whose key came before takes the value and keeps its place.
        const SourceKind kind = ExpectContainer(source, SourceKind::Object, context);
        if (kind == SourceKind::Invalid) return false;
        out.clear();
        if (kind == SourceKind::Null) return true;
        ScratchVector<typename T::value_type> scratch;
        auto& entries = scratch.Items();
        const bool ok = source.Members(
            [&](std::string_view key, Source& value) {
                using Key = typename T::key_type;
                if constexpr (std::is_same_v<Key, std::string>) {
                    // A text key is the key: made in place instead of assigned.
                    auto& entry = entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                                                       std::forward_as_tuple());
                    if (ReadAny(value, entry.second, context)) return true;
                } else {
                    auto& entry = entries.emplace_back();
                    if (ParseKey(key, entry.first, context) && ReadAny(value, entry.second, context)) return true;
                }
                context.AddKey(key);
                return false;
            },
            context);
        if (!ok) return false;
        OrderedMapAccess::Settle(out, entries);
        return true;
    } else if constexpr (Record<T>) {
        return ReadRecord(source, out, context);
    } else {
        static_assert(k_alwaysFalse<T>, "no JSON form: declare JsonMembers(), RecordTraits or a Converter");
    }
}

}  // namespace detail

// ----- Entry points ----------------------------------------------------------------------

template <class T>
void WriteTo(Writer& writer, const T& value) {
    detail::WriteAny(writer, value);
}

template <class T>
std::string Write(const T& value, WriterOptions options = {}) {
    Writer writer(options);
    detail::WriteAny(writer, value);
    return writer.Take();
}

namespace detail {

// Reads into a copy and commits it only on success, so that a failed read leaves the target
// exactly as it was.
template <class T, class Parse>
Result ReadCommitting(T& target, Parse parse) {
    T copy = target;
    Result result = parse([&](Source& root, ReadContext& context) { return ReadAny(root, copy, context); });
    if (result) target = std::move(copy);
    return result;
}

}  // namespace detail

// Reads one JSON text into an existing object; on error the object is left as it was.
template <class T>
Result Read(std::string_view text, T& target) {
    return detail::ReadCommitting(target, [&](detail::RootReader read) { return detail::ReadText(text, read); });
}

template <class T>
Result Read(const char* text, T& target) {
    return Read(std::string_view(text), target);
}

template <class T>
Result Read(const std::string& text, T& target) {
    return Read(std::string_view(text), target);
}

// Reads texts one after another with one parser and one copy buffer, kept at the size of
// the largest text read so far, so that reading a large document again allocates nothing
// for the parse itself. Reads as json::Read does. One thread at a time.
class TextReader {
public:
    TextReader() : m_buffers(detail::MakeParseBuffers()) {}

    template <class T>
    Result Read(std::string_view text, T& target) {
        return detail::ReadCommitting(target,
                                      [&](detail::RootReader read) { return detail::ReadText(text, read, *m_buffers); });
    }

    // As Read, but reads an object or an array where it stands, without copying it, when
    // `text` has json::k_inPlacePadding bytes of spare capacity past its end (a body received
    // into storage reserved that much larger). Same outcome and message as Read, which it
    // falls back on for any other text and to tell why a text is refused. `text` is left as
    // it was.
    template <class T>
    Result ReadInPlace(std::string& text, T& target) {
        return ReadInPlaceOr(std::string_view(text), target, [&](detail::RootReader read) {
            return detail::ReadTextInPlace(text, read, *m_buffers);
        });
    }
    // The same for a text held with its room (a file read into it); its text is left as it was.
    template <class T>
    Result ReadInPlace(PaddedText& text, T& target) {
        return ReadInPlaceOr(text.View(), target, [&](detail::RootReader read) {
            return detail::ReadTextInPlace(text.Data(), text.Size(), read, *m_buffers);
        });
    }

    // Gives the parser's and the buffer's memory back; the next read allocates them anew.
    void Release() { m_buffers = detail::MakeParseBuffers(); }

private:
    template <class T, class InPlace>
    Result ReadInPlaceOr(std::string_view text, T& target, InPlace readInPlace) {
        {
            T copy = target;
            if (readInPlace([&](detail::Source& root, detail::ReadContext& context) {
                    return detail::ReadAny(root, copy, context);
                })) {
                target = std::move(copy);
                return Result::Ok();
            }
        }
        return Read(text, target);
    }

    detail::ParseBuffersHandle m_buffers;
};

// The spare capacity past a string's end that TextReader::ReadInPlace needs.
inline constexpr std::size_t k_inPlacePadding = detail::k_inPlacePadding;

// Gives back the storage the calling thread keeps for reading containers (about the size
// of the largest containers read, for each item type); the next read allocates it anew.
void ReleaseScratch();

// For a read whose scratch storage is released afterwards anyway: while a scope made with
// `trim` lasts, the calling thread's reads give back each large container's scratch storage
// as soon as that container is read, which lowers the read's peak memory.
class ScratchTrimScope {
public:
    explicit ScratchTrimScope(bool trim) : m_previous(detail::ScratchTrimming()) { detail::ScratchTrimming() = trim; }
    ~ScratchTrimScope() { detail::ScratchTrimming() = m_previous; }
    ScratchTrimScope(const ScratchTrimScope&) = delete;
    ScratchTrimScope& operator=(const ScratchTrimScope&) = delete;

private:
    bool m_previous;
};

// Reads a generic value (already parsed, or built in code) into an existing object.
template <class T>
Result Read(const Value& value, T& target) {
    return detail::ReadCommitting(target, [&](detail::RootReader read) { return detail::ReadValue(value, read); });
}

}  // namespace json
