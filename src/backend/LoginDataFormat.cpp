/*
 * Converts the login record to and from a binary stream of tagged records. The stream holds a
 * header, a library record, the root class with its member names and kinds, the member values in
 * the same order, then the objects those values refer to by id, and an end record. Encoder appends
 * all this in one pass; Decoder follows the member lists it finds, collects the referred objects
 * and links them once the end record is reached. The three secrets are written as null, but a
 * stream that contains them is still read and is marked in the result.
 */
#include "backend/LoginDataFormat.h"

#include "json/Echo.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace backend {
namespace {

// Record kinds.
constexpr std::uint8_t k_streamHeader = 0;
// Reuses the member list of an earlier class record, named by id, and so carries only ids and
// values.
constexpr std::uint8_t k_classWithId = 1;
// Differs from a game class in its ending: a game class names its library after the member types,
// a platform class does not.
constexpr std::uint8_t k_platformClass = 4;
constexpr std::uint8_t k_gameClass = 5;
constexpr std::uint8_t k_textObject = 6;
constexpr std::uint8_t k_array = 7;
// Holds only the id of a text or object. A text must have come earlier in the stream, while the
// map and its parts may come later.
constexpr std::uint8_t k_memberReference = 9;
constexpr std::uint8_t k_null = 10;
// Must be the last byte, as the reader refuses anything after it.
constexpr std::uint8_t k_end = 11;
constexpr std::uint8_t k_library = 12;

// Member kinds.
constexpr std::uint8_t k_memberPrimitive = 0;
constexpr std::uint8_t k_memberText = 1;
constexpr std::uint8_t k_memberPlatformClass = 3;
constexpr std::uint8_t k_memberGameClass = 4;

// Primitive types.
constexpr std::uint8_t k_boolean = 1;
constexpr std::uint8_t k_int32 = 8;
constexpr std::uint8_t k_int64 = 9;

// Must equal the id that Run gives the record, because the reader compares the header's root id
// with it.
constexpr std::int32_t k_rootId = 1;
// The reader takes this value in without checking it.
constexpr std::int32_t k_headerId = -1;
// Class records refer to the library by this constant, while the library record takes its id from
// the counter, so the library must get the second id handed out.
constexpr std::int32_t k_libraryId = 2;

// Names the serializer writes for our library and the platform types. Readers tell
// the records apart by their members, never by these texts.
constexpr std::string_view k_libraryName = "Karvo.Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view k_mapTypeName =
    "System.Collections.Generic.Dictionary`2[[System.Int32],[LocalNotificationInfo]]";
constexpr std::string_view k_comparerTypeName =
    "System.Collections.Generic.GenericEqualityComparer`1[[System.Int32]]";
constexpr std::string_view k_pairTypeName =
    "System.Collections.Generic.KeyValuePair`2[[System.Int32],[LocalNotificationInfo]]";
constexpr std::string_view k_pairArrayTypeName =
    "System.Collections.Generic.KeyValuePair`2[[System.Int32],[LocalNotificationInfo]][]";

// These three names are compared when reading, unlike the platform names above. Changing one makes
// the files already written unreadable.
constexpr std::string_view k_loginDataClass = "LoginData";
constexpr std::string_view k_loggedTypeClass = "LoggedType";
constexpr std::string_view k_notificationClass = "LocalNotificationInfo";

// How an error names a member whose name is too long to repeat.
constexpr std::string_view k_withName = "with a name";

// ----- Writing --------------------------------------------------------------------------

struct MemberDeclaration {
    std::string_view name;
    // Decides which of the next two fields is written; a text member uses neither.
    std::uint8_t kind;
    std::uint8_t primitive = 0;    // primitive members
    std::string_view typeName{};  // platform and game class members
};

// Good for one Run, which moves the output away and resets neither the ids nor the list of texts.
// One counter serves everything: the library, the map's objects and texts take its number as it
// is, values nested in place take it negated.
class Encoder {
public:
    std::string Run(const LoginData& record) {
        // Must be the first id taken, so that it comes out as 1, the root id in the header.
        const std::int32_t recordId = NewId();
        const std::int32_t libraryId = NewId();  // 2, as the stream has always had it

        Byte(k_streamHeader);
        Int32(k_rootId);
        Int32(k_headerId);
        // The stream's version, major 1 and then minor 0; the reader refuses any other.
        Int32(1);
        Int32(0);

        Byte(k_library);
        Int32(libraryId);
        Text(k_libraryName);

        // The order of this list is the order of the values written below. A member added or moved
        // here must be added or moved there too, or the reader will take one member's bytes for
        // another's.
        ClassHeader(k_gameClass, recordId, k_loginDataClass,
                    {{"LoggedType", k_memberGameClass, 0, k_loggedTypeClass},
                     {"GuestPassword", k_memberText},
                     {"GuestEmail", k_memberText},
                     {"RefreshToken", k_memberText},
                     {"Token", k_memberText},
                     {"Email", k_memberText},
                     {"Role", k_memberText},
                     {"MusicEnabled", k_memberPrimitive, k_boolean},
                     {"SoundFxEnabled", k_memberPrimitive, k_boolean},
                     {"SelectedLanguage", k_memberText},
                     {"ScheduledNotifications", k_memberPlatformClass, 0, k_mapTypeName}});

        // The enum is an object of its own, written in place with a single int32 member. Ids 1 and
        // 2 are taken by now, so it becomes -3.
        ClassHeader(k_gameClass, -NewId(), k_loggedTypeClass, {{"value__", k_memberPrimitive, k_int32}});
        Int32(static_cast<std::int32_t>(record.LoggedType));
        TextValue(std::nullopt);  // GuestPassword: a secret
        TextValue(record.GuestEmail);
        TextValue(std::nullopt);  // RefreshToken: a secret
        TextValue(std::nullopt);  // Token: a secret
        TextValue(record.Email);
        TextValue(record.Role);
        Byte(record.MusicEnabled ? 1 : 0);
        Byte(record.SoundFxEnabled ? 1 : 0);
        TextValue(record.SelectedLanguage);
        // An absent map and an empty one stay distinct: null reads back as absent, a map without
        // pairs as empty.
        if (!record.ScheduledNotifications) {
            Byte(k_null);
        } else {
            const std::int32_t mapId = NewId();
            Reference(mapId);
            // The map object may follow its reference directly because ScheduledNotifications is
            // the last member. The value of any member after it would have to be written before
            // this call.
            Map(mapId, *record.ScheduledNotifications);
        }
        Byte(k_end);
        return std::move(m_out);
    }

private:
    std::int32_t NewId() { return m_nextId++; }

    void Byte(std::uint8_t value) { m_out += static_cast<char>(value); }
    void Int32(std::int32_t value) {
        // Goes through the unsigned type so that negative numbers shift by plain bits. The lowest
        // byte comes first: 300 becomes 2C 01 00 00.
        const auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            Byte(static_cast<std::uint8_t>(bits >> shift));
        }
    }
    void Int64(std::int64_t value) {
        const auto bits = static_cast<std::uint64_t>(value);
        for (int shift = 0; shift < 64; shift += 8) {
            Byte(static_cast<std::uint8_t>(bits >> shift));
        }
    }
    // The length goes out in groups of seven bits, lowest first, with the high bit set on all but
    // the last byte. 300 has the low group 0x2C and the rest 2, so it is written AC 02. The loop
    // runs at least once, which gives an empty text its single 0 byte.
    void Text(std::string_view text) {
        std::size_t length = text.size();
        do {
            const auto low = static_cast<std::uint8_t>(length & 0x7F);
            length >>= 7;
            Byte(length != 0 ? static_cast<std::uint8_t>(low | 0x80) : low);
        } while (length != 0);
        m_out.append(text);
    }
    void Reference(std::int32_t id) {
        Byte(k_memberReference);
        Int32(id);
    }

    // Equal texts are written once and referred to afterwards, as older files do.
    void TextValue(const std::optional<std::string>& text) {
        if (!text) {
            // Null marks an absent text; an empty one is written as a text object, so the two stay
            // apart when read.
            Byte(k_null);
            return;
        }
        // A guest whose Email equals GuestEmail gets the address once, and Email becomes a
        // five-byte reference to it. A linear search is enough for a list this short.
        for (const auto& [written, id] : m_texts) {
            if (written == *text) {
                Reference(id);
                return;
            }
        }
        const std::int32_t id = NewId();
        Byte(k_textObject);
        Int32(id);
        Text(*text);
        m_texts.emplace_back(*text, id);
    }

    // Writes all the names, then all the kinds, then the type details of the members that have
    // any. The values are not part of it: the caller must write them right after, in the order of
    // `members`.
    void ClassHeader(std::uint8_t kind, std::int32_t id, std::string_view name, const std::vector<MemberDeclaration>& members) {
        Byte(kind);
        Int32(id);
        Text(name);
        Int32(static_cast<std::int32_t>(members.size()));
        for (const MemberDeclaration& member : members) {
            Text(member.name);
        }
        for (const MemberDeclaration& member : members) {
            Byte(member.kind);
        }
        for (const MemberDeclaration& member : members) {
            if (member.kind == k_memberPrimitive) {
                Byte(member.primitive);
            } else if (member.kind == k_memberPlatformClass) {
                Text(member.typeName);
            } else if (member.kind == k_memberGameClass) {
                Text(member.typeName);
                Int32(k_libraryId);
            }
        }
        // The class's own library comes after the details of its members, where the reader looks
        // for it.
        if (kind == k_gameClass) {
            Int32(k_libraryId);
        }
    }

    // 2 entries give 3, 4 give 5, and 8 give 11, since 9 and 10 are not prime. Our own reader
    // takes this number in and drops it.
    static std::int32_t BucketCount(std::size_t entries) {
        // The smallest prime that holds every entry, like the platform map's table.
        std::size_t candidate = entries < 3 ? 3 : entries;
        const auto isPrime = [](std::size_t n) {
            for (std::size_t d = 2; d * d <= n; ++d) {
                if (n % d == 0) {
                    return false;
                }
            }
            return true;
        };
        while (!isPrime(candidate)) {
            ++candidate;
        }
        return static_cast<std::int32_t>(candidate);
    }

    // Writes the map, its comparer and its array of pairs, in that order. The ids of the last two
    // are taken when the map refers to them and used again when the objects themselves are
    // written.
    void Map(std::int32_t mapId, const ScheduledNotificationMap& map) {
        const bool withPairs = !map.empty();
        std::vector<MemberDeclaration> members{{"Version", k_memberPrimitive, k_int32},
                                        {"Comparer", k_memberPlatformClass, 0, k_comparerTypeName},
                                        {"HashSize", k_memberPrimitive, k_int32}};
        // An empty map leaves the member out of its list altogether, so there is no reference to
        // an array that is not written.
        if (withPairs) {
            members.push_back({"KeyValuePairs", k_memberPlatformClass, 0, k_pairArrayTypeName});
        }
        ClassHeader(k_platformClass, mapId, k_mapTypeName, members);
        // The value of "Version" is the number of entries; the reader does not use it.
        Int32(static_cast<std::int32_t>(map.size()));
        const std::int32_t comparerId = NewId();
        Reference(comparerId);
        // A map that never held an entry has no buckets yet.
        Int32(withPairs ? BucketCount(map.size()) : 0);
        std::int32_t arrayId = 0;
        if (withPairs) {
            arrayId = NewId();
            Reference(arrayId);
        }

        // The comparer has no members, and that is how the reader recognises it.
        ClassHeader(k_platformClass, comparerId, k_comparerTypeName, {});
        if (!withPairs) {
            return;
        }

        Byte(k_array);
        Int32(arrayId);
        // The array's shape, its number of dimensions and its length follow the id, then the kind
        // and type name of its elements.
        Byte(0);  // single-dimension
        Int32(1);
        Int32(static_cast<std::int32_t>(map.size()));
        Byte(k_memberPlatformClass);
        Text(k_pairTypeName);
        // Zero means that the class has not been declared yet, which works because NewId does not
        // hand out 0.
        std::int32_t pairClassId = 0;
        std::int32_t notificationClassId = 0;
        // The first pair and the first notification declare their member lists; later ones point
        // back to those records. In a record without other texts and with two differently named
        // notifications, the map, comparer and array are 4, 5 and 6, the first pair -7, its
        // notification -8 and its name 9. The second pair is then -10 and refers to -7.
        for (const auto& [key, notification] : map) {
            const std::int32_t pairId = -NewId();
            if (pairClassId == 0) {
                pairClassId = pairId;
                ClassHeader(k_platformClass, pairId, k_pairTypeName,
                            {{"key", k_memberPrimitive, k_int32},
                             {"value", k_memberGameClass, 0, k_notificationClass}});
            } else {
                Byte(k_classWithId);
                Int32(pairId);
                Int32(pairClassId);
            }
            Int32(key);
            const std::int32_t notificationId = -NewId();
            if (notificationClassId == 0) {
                notificationClassId = notificationId;
                ClassHeader(k_gameClass, notificationId, k_notificationClass,
                            {{"uid", k_memberPrimitive, k_int32},
                             {"name", k_memberText},
                             {"deliveryTime", k_memberPrimitive, k_int64}});
            } else {
                Byte(k_classWithId);
                Int32(notificationId);
                Int32(notificationClassId);
            }
            Int32(notification.uid);
            // Shares the list of written texts with the record's own members, so a name used by
            // two notifications is stored once.
            TextValue(notification.name);
            Int64(notification.deliveryTime);
        }
    }

    std::string m_out;
    // Starts at 1 because the reader refuses an object id of 0.
    std::int32_t m_nextId = 1;
    // Each text written so far with its id, for TextValue to refer back to.
    std::vector<std::pair<std::string, std::int32_t>> m_texts;
};

// ----- Reading --------------------------------------------------------------------------

struct MemberInfo {
    std::string name;
    std::uint8_t kind = 0;
    // Set only for primitive members and 0 for the others.
    std::uint8_t primitive = 0;
};

// The members stand in stream order, which is also the order in which their values must be read.
struct Layout {
    std::string name;
    std::vector<MemberInfo> members;

    bool Has(std::string_view member) const {
        for (const MemberInfo& info : members) {
            if (info.name == member) {
                return true;
            }
        }
        return false;
    }
};

// Ids of the objects that a map names, empty where it holds null or lacks the member. They are
// matched with the objects only after the end record.
struct MapObject {
    std::optional<std::int32_t> comparer;
    std::optional<std::int32_t> pairs;
};

using PairList = std::vector<std::pair<std::int32_t, LocalNotificationInfo>>;

// Reads front to back, with each step answering false once something is wrong. A caller must then
// give up at once, since the position may be in the middle of a record. The bytes are viewed and
// not copied, so they must outlive the decoder, which serves for one Run.
class Decoder {
public:
    explicit Decoder(std::string_view bytes) : m_bytes(bytes) {}

    LoginDataDecodeResult Run() {
        LoginDataDecodeResult result;
        LoginData record;
        // A failure drops the half-filled record and the secrets flag, so the result carries the
        // error alone.
        if (!ReadAll(record, result.secretsInClear)) {
            result.error = m_error;
            result.secretsInClear = false;
            return result;
        }
        result.record = std::move(record);
        return result;
    }

private:
    // ----- bytes --------------------------------------------------------------------

    std::size_t Left() const { return m_bytes.size() - m_position; }

    // The first message stays, so an outer step may add its general complaint without hiding the
    // exact cause found deeper down. The answer is always false, which lets callers return it
    // directly.
    bool Fail(std::string what) {
        if (m_error.empty()) {
            m_error = "byte " + std::to_string(m_position) + ": " + std::move(what);
        }
        return false;
    }

    bool Byte(std::uint8_t& value) {
        if (Left() < 1) {
            return Fail("the file ends early");
        }
        value = static_cast<std::uint8_t>(m_bytes[m_position++]);
        return true;
    }

    bool Int32(std::int32_t& value) {
        // Tested for all four bytes at once, so a short read leaves the position where it was.
        if (Left() < 4) {
            return Fail("the file ends early");
        }
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            bits |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(m_bytes[m_position++])) << (8 * i);
        }
        value = static_cast<std::int32_t>(bits);
        return true;
    }

    bool Int64(std::int64_t& value) {
        if (Left() < 8) {
            return Fail("the file ends early");
        }
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            bits |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(m_bytes[m_position++])) << (8 * i);
        }
        value = static_cast<std::int64_t>(bits);
        return true;
    }

    // A count that must fit in the bytes left (each counted item takes at least one).
    bool Count(std::int32_t& count, std::string_view what) {
        if (!Int32(count)) {
            return false;
        }
        // Keeps a damaged count from asking for memory out of proportion to the file: with 40
        // bytes left, a count of 41 fails here, before ClassRecord sizes its member list by it.
        if (count < 0 || static_cast<std::size_t>(count) > Left()) {
            return Fail(std::string(what) + " " + std::to_string(count) + " does not fit in the file");
        }
        return true;
    }

    // Undoes the writer's groups of seven bits: AC 02 gives 0x2C + (2 << 7) = 300.
    bool Text(std::string& text) {
        std::uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            // Shifts of 0 to 28 allow five bytes, enough for 32 bits; a sixth is refused.
            if (shift > 28) {
                return Fail("text length is too long an integer");
            }
            std::uint8_t part = 0;
            if (!Byte(part)) {
                return false;
            }
            length |= static_cast<std::uint32_t>(part & 0x7F) << shift;
            if ((part & 0x80) == 0) {
                break;
            }
        }
        // Checked before the copy, so the position cannot move past the end.
        if (length > Left()) {
            return Fail("text of " + std::to_string(length) + " bytes does not fit in the file");
        }
        text.assign(m_bytes.substr(m_position, length));
        m_position += length;
        return true;
    }

    // ----- records ------------------------------------------------------------------

    bool NewObjectId(std::int32_t id) {
        // Libraries, classes, texts and arrays share one set of ids, and the negative ids of
        // nested values are in it too. This lets the tables keyed by id rely on each key being
        // new.
        if (id == 0 || !m_ids.insert(id).second) {
            return Fail("object id " + std::to_string(id) + " is used twice or is zero");
        }
        return true;
    }

    // The next record's kind; library records on the way are taken in.
    bool RecordKind(std::uint8_t& kind) {
        // Library records may stand in front of any record, so they are registered here and
        // callers do not see them.
        while (true) {
            if (!Byte(kind)) {
                return false;
            }
            if (kind != k_library) {
                return true;
            }
            std::int32_t id = 0;
            std::string name;
            if (!Int32(id) || !NewObjectId(id) || !Text(name)) {
                return false;
            }
            m_libraries.insert(id);
        }
    }

    // Reads a library id in the middle of a class record; the library must have been declared
    // earlier in the stream.
    bool KnownLibrary() {
        std::int32_t id = 0;
        if (!Int32(id)) {
            return false;
        }
        if (!m_libraries.contains(id)) {
            return Fail("library " + std::to_string(id) + " was not declared");
        }
        return true;
    }

    // A class record (kinds 5, 4 and 1) up to its values; answers its layout.
    bool ClassRecord(std::uint8_t kind, const Layout*& layout) {
        std::int32_t id = 0;
        if (!Int32(id) || !NewObjectId(id)) {
            return false;
        }
        // Only a record with a full member list can be referred to: the id of a class-with-id
        // record is not entered in m_layouts.
        if (kind == k_classWithId) {
            std::int32_t earlier = 0;
            if (!Int32(earlier)) {
                return false;
            }
            const auto found = m_layouts.find(earlier);
            if (found == m_layouts.end()) {
                return Fail("class record refers to unknown class " + std::to_string(earlier));
            }
            layout = &found->second;
            return true;
        }
        if (kind != k_gameClass && kind != k_platformClass) {
            return Fail("expected a class record, found kind " + std::to_string(kind));
        }
        Layout read;
        std::int32_t count = 0;
        if (!Text(read.name) || !Count(count, "member count")) {
            return false;
        }
        read.members.resize(static_cast<std::size_t>(count));
        // Two members of one name would let the second value silently replace the first.
        std::set<std::string> names;
        for (MemberInfo& member : read.members) {
            if (!Text(member.name)) {
                return false;
            }
            if (!names.insert(member.name).second) {
                return Fail("member " + json::Echo(member.name, k_withName) + " appears twice");
            }
        }
        for (MemberInfo& member : read.members) {
            if (!Byte(member.kind)) {
                return false;
            }
        }
        // Type names are read only to get past them. What follows a member depends on its kind, so
        // the loop cannot continue after a kind it does not know.
        for (MemberInfo& member : read.members) {
            std::string typeName;
            switch (member.kind) {
                case k_memberPrimitive:
                    if (!Byte(member.primitive)) {
                        return false;
                    }
                    break;
                case k_memberText: break;
                case k_memberPlatformClass:
                    if (!Text(typeName)) {
                        return false;
                    }
                    break;
                case k_memberGameClass:
                    if (!Text(typeName) || !KnownLibrary()) {
                        return false;
                    }
                    break;
                default:
                    return Fail("member " + json::Echo(member.name, k_withName) + " has unsupported kind " +
                                std::to_string(member.kind));
            }
        }
        if (kind == k_gameClass && !KnownLibrary()) {
            return false;
        }
        // Stored only once it is complete. The pointer stays good while nested records add further
        // layouts, because a std::map does not move its entries; LoginDataValues depends on this
        // as it loops over the members.
        layout = &m_layouts.emplace(id, std::move(read)).first->second;
        return true;
    }

    // Must run before the value is read, because the declared type determines how many bytes the
    // value has. `primitive` matters for primitive members only.
    bool ExpectMember(const MemberInfo& member, std::uint8_t kind, std::uint8_t primitive = 0) {
        if (member.kind != kind || (kind == k_memberPrimitive && member.primitive != primitive)) {
            return Fail("member " + json::Echo(member.name, k_withName) + " has an unexpected type");
        }
        return true;
    }

    // Accepts the three forms a text can take: null, a reference to an earlier text, or a new
    // text.
    bool TextValue(std::optional<std::string>& text) {
        std::uint8_t kind = 0;
        if (!RecordKind(kind)) {
            return false;
        }
        if (kind == k_null) {
            text.reset();
            return true;
        }
        // Both forms that are left begin with an id, so it is read before they are told apart.
        std::int32_t id = 0;
        if (!Int32(id)) {
            return false;
        }
        if (kind == k_memberReference) {
            const auto found = m_texts.find(id);
            if (found == m_texts.end()) {
                return Fail("reference to text " + std::to_string(id) + ", which was not written before");
            }
            text = found->second;
            return true;
        }
        if (kind != k_textObject) {
            return Fail("expected a text, found record kind " + std::to_string(kind));
        }
        std::string value;
        if (!NewObjectId(id) || !Text(value)) {
            return false;
        }
        // Kept under its id for later references, even when the caller has no use for the text.
        m_texts.emplace(id, value);
        text = std::move(value);
        return true;
    }

    // A member that holds an object written later in the stream.
    bool ObjectReference(std::optional<std::int32_t>& id) {
        std::uint8_t kind = 0;
        if (!RecordKind(kind)) {
            return false;
        }
        if (kind == k_null) {
            id.reset();
            return true;
        }
        if (kind != k_memberReference) {
            return Fail("expected a reference, found record kind " + std::to_string(kind));
        }
        std::int32_t target = 0;
        if (!Int32(target)) {
            return false;
        }
        id = target;
        return true;
    }

    bool Boolean(bool& value) {
        std::uint8_t byte = 0;
        if (!Byte(byte)) {
            return false;
        }
        // Only 0 and 1 are accepted; any other byte suggests that the reader is out of step with
        // the stream.
        if (byte > 1) {
            return Fail("a boolean holds " + std::to_string(byte));
        }
        value = byte == 1;
        return true;
    }

    // Gets past the value of a member the record does not have. The type must be known, since it
    // alone tells the width: 1, 4 or 8 bytes.
    bool SkipPrimitive(const MemberInfo& member) {
        std::uint8_t byte = 0;
        std::int32_t int32 = 0;
        std::int64_t int64 = 0;
        switch (member.primitive) {
            case k_boolean: return Byte(byte);
            case k_int32: return Int32(int32);
            case k_int64: return Int64(int64);
            default:
                return Fail("member " + json::Echo(member.name, k_withName) + " has an unsupported primitive type");
        }
    }

    // A nested value record (written in place): a class record or a class-with-id record.
    bool NestedClass(std::string_view className, const Layout*& layout) {
        std::uint8_t kind = 0;
        if (!RecordKind(kind)) {
            return false;
        }
        if (kind != k_gameClass && kind != k_classWithId) {
            return Fail("expected a \"" + std::string(className) + "\" record, found kind " + std::to_string(kind));
        }
        if (!ClassRecord(kind, layout)) {
            return false;
        }
        // Class-with-id records are checked as well, by the name in the layout they reuse, so a
        // notification cannot stand in for the enum.
        if (layout->name != className) {
            return Fail("expected a \"" + std::string(className) + "\" record, found " +
                        json::Echo(layout->name, "a class name"));
        }
        return true;
    }

    bool LoggedTypeValue(LoggedType& value) {
        const Layout* layout = nullptr;
        if (!NestedClass(k_loggedTypeClass, layout)) {
            return false;
        }
        if (layout->members.size() != 1 || layout->members[0].name != "value__" ||
            !ExpectMember(layout->members[0], k_memberPrimitive, k_int32)) {
            return Fail("\"LoggedType\" record has unexpected members");
        }
        std::int32_t number = 0;
        if (!Int32(number)) {
            return false;
        }
        // Checked before the cast, so the enum holds only its named values: 0 to 3 pass, 4 fails.
        if (number < static_cast<std::int32_t>(LoggedType::AsGuest) ||
            number > static_cast<std::int32_t>(LoggedType::Unlogged)) {
            return Fail("unknown LoggedType " + std::to_string(number));
        }
        value = static_cast<LoggedType>(number);
        return true;
    }

    // Led by the member list in the stream and not by a fixed order, so members may come in any
    // order. One that is missing keeps its default: without "MusicEnabled" the music stays on.
    bool LoginDataValues(const Layout& layout, LoginData& record, bool& secretsInClear,
                         std::optional<std::int32_t>& mapReference) {
        const std::pair<std::string_view, std::optional<std::string> LoginData::*> texts[] = {
            {"GuestPassword", &LoginData::GuestPassword}, {"GuestEmail", &LoginData::GuestEmail},
            {"RefreshToken", &LoginData::RefreshToken},   {"Token", &LoginData::Token},
            {"Email", &LoginData::Email},                 {"Role", &LoginData::Role},
            {"SelectedLanguage", &LoginData::SelectedLanguage}};
        for (const MemberInfo& member : layout.members) {
            bool handled = false;
            for (const auto& [name, pointer] : texts) {
                if (member.name != name) {
                    continue;
                }
                if (!ExpectMember(member, k_memberText) || !TextValue(record.*pointer)) {
                    return false;
                }
                const bool secret = name == "GuestPassword" || name == "RefreshToken" || name == "Token";
                // A secret written as null does not set the flag, while one that is present does,
                // even if empty. The value goes into the record either way.
                secretsInClear = secretsInClear || (secret && record.*pointer);
                handled = true;
            }
            if (handled) {
                continue;
            }
            if (member.name == "LoggedType") {
                if (!ExpectMember(member, k_memberGameClass) || !LoggedTypeValue(record.LoggedType)) {
                    return false;
                }
            } else if (member.name == "MusicEnabled" || member.name == "SoundFxEnabled") {
                bool& flag = member.name == "MusicEnabled" ? record.MusicEnabled : record.SoundFxEnabled;
                if (!ExpectMember(member, k_memberPrimitive, k_boolean) || !Boolean(flag)) {
                    return false;
                }
            } else if (member.name == "ScheduledNotifications") {
                // Only the id is taken here; the map itself comes after the record.
                if (!ExpectMember(member, k_memberPlatformClass) || !ObjectReference(mapReference)) {
                    return false;
                }
            } else if (member.kind == k_memberPrimitive) {
                if (!SkipPrimitive(member)) {
                    return false;
                }
            } else if (member.kind == k_memberText) {
                // An unknown text must still go through TextValue, because a later member may
                // refer to it by id.
                std::optional<std::string> ignored;
                if (!TextValue(ignored)) {
                    return false;
                }
            } else {
                // Unknown primitives and texts are passed over above. An unknown object would
                // bring further records that ReadAll could not match with anything.
                return Fail("unknown member " + json::Echo(member.name, k_withName) +
                            " of a kind that cannot be skipped");
            }
        }
        return true;
    }

    // Reads "Version" and "HashSize" only to pass them, and leaves `pairs` empty if the list lacks
    // "KeyValuePairs". Unlike in the login record, an unknown member is an error here.
    bool MapValues(const Layout& layout, MapObject& map) {
        for (const MemberInfo& member : layout.members) {
            std::int32_t ignored = 0;
            if (member.name == "Version" || member.name == "HashSize") {
                if (!ExpectMember(member, k_memberPrimitive, k_int32) || !Int32(ignored)) {
                    return false;
                }
            } else if (member.name == "Comparer") {
                if (!ExpectMember(member, k_memberPlatformClass) || !ObjectReference(map.comparer)) {
                    return false;
                }
            } else if (member.name == "KeyValuePairs") {
                if (!ExpectMember(member, k_memberPlatformClass) || !ObjectReference(map.pairs)) {
                    return false;
                }
            } else {
                return Fail("notification map has unknown member " + json::Echo(member.name, k_withName));
            }
        }
        return true;
    }

    bool NotificationValue(LocalNotificationInfo& notification) {
        const Layout* layout = nullptr;
        if (!NestedClass(k_notificationClass, layout)) {
            return false;
        }
        for (const MemberInfo& member : layout->members) {
            if (member.name == "uid") {
                if (!ExpectMember(member, k_memberPrimitive, k_int32) || !Int32(notification.uid)) {
                    return false;
                }
            } else if (member.name == "name") {
                std::optional<std::string> name;
                if (!ExpectMember(member, k_memberText) || !TextValue(name)) {
                    return false;
                }
                // The record has no absent name, so null becomes an empty text.
                notification.name = name.value_or("");
            } else if (member.name == "deliveryTime") {
                if (!ExpectMember(member, k_memberPrimitive, k_int64) || !Int64(notification.deliveryTime)) {
                    return false;
                }
            } else {
                return Fail("\"LocalNotificationInfo\" has unknown member " + json::Echo(member.name, k_withName));
            }
        }
        return true;
    }

    // Starts just after the array's kind byte. Pairs are kept in file order, and repeated keys are
    // left for ReadAll to find.
    bool PairArray(PairList& pairs, std::int32_t& arrayId) {
        std::uint8_t arrayKind = 0;
        std::int32_t rank = 0;
        std::int32_t length = 0;
        std::uint8_t elementKind = 0;
        std::string elementType;
        if (!Int32(arrayId) || !NewObjectId(arrayId) || !Byte(arrayKind) || !Int32(rank)) {
            return false;
        }
        if (arrayKind != 0 || rank != 1) {
            return Fail("the pair array is not single-dimension");
        }
        if (!Count(length, "array length") || !Byte(elementKind)) {
            return false;
        }
        if (elementKind != k_memberPlatformClass) {
            return Fail("the pair array holds elements of kind " + std::to_string(elementKind));
        }
        // Read to move on and then dropped; the pairs are recognised by their members below.
        if (!Text(elementType)) {
            return false;
        }
        for (std::int32_t i = 0; i < length; ++i) {
            std::uint8_t kind = 0;
            const Layout* layout = nullptr;
            if (!RecordKind(kind)) {
                return false;
            }
            if (kind != k_platformClass && kind != k_classWithId) {
                return Fail("expected a key/value pair record, found kind " + std::to_string(kind));
            }
            if (!ClassRecord(kind, layout)) {
                return false;
            }
            if (layout->members.size() != 2 || !layout->Has("key") || !layout->Has("value")) {
                return Fail("expected a key/value pair record");
            }
            std::pair<std::int32_t, LocalNotificationInfo> pair;
            // Key and value may come in either order. With exactly two members, both names present
            // and no name twice, whatever is not "key" must be "value".
            for (const MemberInfo& member : layout->members) {
                if (member.name == "key") {
                    if (!ExpectMember(member, k_memberPrimitive, k_int32) || !Int32(pair.first)) {
                        return false;
                    }
                } else if (!ExpectMember(member, k_memberGameClass) || !NotificationValue(pair.second)) {
                    return false;
                }
            }
            pairs.push_back(std::move(pair));
        }
        return true;
    }

    bool ReadAll(LoginData& record, bool& secretsInClear) {
        std::uint8_t kind = 0;
        std::int32_t rootId = 0;
        std::int32_t headerId = 0;
        std::int32_t major = 0;
        std::int32_t minor = 0;
        if (!Byte(kind)) {
            return false;
        }
        if (kind != k_streamHeader) {
            return Fail("not a record stream");
        }
        if (!Int32(rootId) || !Int32(headerId) || !Int32(major) || !Int32(minor)) {
            return false;
        }
        if (major != 1 || minor != 0) {
            return Fail("stream version " + std::to_string(major) + "." + std::to_string(minor));
        }

        const Layout* layout = nullptr;
        if (!RecordKind(kind)) {
            return false;
        }
        // The id is read ahead and the position put back, because ClassRecord reads the id itself
        // but hands out only the layout.
        const std::size_t rootStart = m_position;
        std::int32_t recordId = 0;
        if (kind == k_gameClass && !Int32(recordId)) {
            return false;
        }
        m_position = rootStart;
        if (kind != k_gameClass || !ClassRecord(kind, layout)) {
            return Fail("expected the \"LoginData\" class record");
        }
        // The header names the root by id, so the first class record must carry that id as well as
        // the right name.
        if (layout->name != k_loginDataClass || recordId != rootId) {
            return Fail("the root object is not \"LoginData\"");
        }
        std::optional<std::int32_t> mapReference;
        if (!LoginDataValues(*layout, record, secretsInClear, mapReference)) {
            return false;
        }

        // The objects the record refers to follow it, in any order.
        std::map<std::int32_t, MapObject> maps;
        // Filled in whatever order the objects arrive and linked after the end record, since a map
        // may come before or after its parts.
        std::set<std::int32_t> comparers;
        std::map<std::int32_t, PairList> arrays;
        while (true) {
            if (!RecordKind(kind)) {
                return false;
            }
            if (kind == k_end) {
                break;
            }
            if (kind == k_array) {
                PairList pairs;
                std::int32_t arrayId = 0;
                if (!PairArray(pairs, arrayId)) {
                    return false;
                }
                arrays.emplace(arrayId, std::move(pairs));
                continue;
            }
            if (kind != k_platformClass) {
                return Fail("unexpected record kind " + std::to_string(kind));
            }
            const std::size_t start = m_position;
            std::int32_t objectId = 0;
            if (!Int32(objectId)) {
                return false;
            }
            m_position = start;
            if (!ClassRecord(kind, layout)) {
                return false;
            }
            // Objects are told apart by shape: no members is a comparer, "HashSize" with
            // "Comparer" is a map, and anything else is refused.
            if (layout->members.empty()) {
                comparers.insert(objectId);
            } else if (layout->Has("HashSize") && layout->Has("Comparer")) {
                MapObject map;
                if (!MapValues(*layout, map)) {
                    return false;
                }
                maps.emplace(objectId, map);
            } else {
                return Fail("unexpected object " + json::Echo(layout->name, "with a class name"));
            }
        }
        if (Left() != 0) {
            return Fail("bytes after the end record");
        }

        // Every object written must be the one its reference names, and referred to.
        if (maps.size() != (mapReference ? 1u : 0u)) {
            return Fail("the notification map and its reference do not match");
        }
        // Without a map nothing can refer to a comparer or an array, so either of them is an
        // error.
        if (!mapReference) {
            if (!comparers.empty() || !arrays.empty()) {
                return Fail("objects that nothing refers to");
            }
            return true;
        }
        // The counts agree at this point, but the one map may still carry another id than the
        // reference.
        const auto map = maps.find(*mapReference);
        if (map == maps.end()) {
            return Fail("reference to notification map " + std::to_string(*mapReference) + ", which is not there");
        }
        // With a reference there must be exactly one comparer, and it must have that id; without
        // one there must be none. The array of pairs below follows the same rule.
        if (comparers.size() != (map->second.comparer ? 1u : 0u) ||
            (map->second.comparer && !comparers.contains(*map->second.comparer))) {
            return Fail("the map's comparer and its reference do not match");
        }
        if (arrays.size() != (map->second.pairs ? 1u : 0u) ||
            (map->second.pairs && !arrays.contains(*map->second.pairs))) {
            return Fail("the map's pair array and its reference do not match");
        }
        ScheduledNotificationMap notifications;
        // A map without pairs still yields an empty map, which is not the same as having none.
        if (map->second.pairs) {
            // The array was found just above, so the subscript does not create an entry.
            for (auto& [key, notification] : arrays[*map->second.pairs]) {
                // Inserting in file order keeps the order in which the notifications were
                // scheduled.
                if (!notifications.insert(key, std::move(notification)).second) {
                    return Fail("notification " + std::to_string(key) + " appears twice");
                }
            }
        }
        record.ScheduledNotifications = std::move(notifications);
        return true;
    }

    std::string_view m_bytes;
    // Moves forward only after a check against Left(), so it stays within the size and the
    // subtraction in Left() cannot wrap around.
    std::size_t m_position = 0;
    std::string m_error;
    std::set<std::int32_t> m_ids;
    // Filled by RecordKind and consulted by KnownLibrary.
    std::set<std::int32_t> m_libraries;
    // Class layouts by the id of the record that declared them (for class-with-id records).
    std::map<std::int32_t, Layout> m_layouts;
    // Texts by object id, the reading side's counterpart of the writer's list.
    std::map<std::int32_t, std::string> m_texts;
};

}  // namespace

// Each call makes its own Encoder, since one cannot be used twice.
std::string LoginDataFormat::Encode(const LoginData& record) { return Encoder().Run(record); }

LoginDataDecodeResult LoginDataFormat::Decode(std::string_view bytes) { return Decoder(bytes).Run(); }

}  // namespace backend
