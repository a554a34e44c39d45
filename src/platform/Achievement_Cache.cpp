/*
 * Keeps a queue of achievement records in memory and in a save file, and hands them to the
 * platform one at a time. Adding a record appends it and has the file rewritten; loading fills an
 * empty queue from that file. Each AchievementCache_Tick moves a small state machine on: Idle
 * posts the head and turns to Waiting, AchievementCache_Answer marks it Sent or Failed, and a
 * later tick removes the record or moves it to the back and pauses. Ticks do nothing while
 * achievements are disabled.
 */
#include "platform/Achievement_Cache.h"

#include "core/Memory_Manager.h"
#include "platform/File_SaveArea.h"

#include <cstring>
#include <vector>

namespace {

struct CacheState {
    std::list<AchievementCacheEntry> entries;
    AchievementSender sender = AchievementSender::Idle;
    // Valid only while hasSending is set. List iterators survive additions and removals of other
    // entries, so records can be added while one is out.
    std::list<AchievementCacheEntry>::iterator sending;
    bool hasSending = false;
    int32_t countdown = 0;
    bool enabled = false;
};
CacheState s_cache;
std::recursive_mutex s_cacheLock; // "comsachievementcache"

// The bytes a record takes beyond its name: 4 + 1 + 4. A record named "abc" takes 12.
constexpr size_t kRecordOverhead = 9; // kind, terminator, value

uint32_t ReadLittleEndian(const uint8_t* bytes) {
    // Each byte is widened before its shift, since a top byte of 128 or more shifted by 24 would
    // overflow a signed int. The bytes 2C 01 00 00 give 300 on any host.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void WriteLittleEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Adds without writing; false when refused.
bool Append(uint32_t kind, const char* name, uint32_t value) {
    if (static_cast<int32_t>(s_cache.entries.size()) > ACHIEVEMENT_CACHE_LIMIT) return false;
    s_cache.entries.push_back({kind, name != nullptr ? name : "", value});
    return true;
}

void Remove(std::list<AchievementCacheEntry>::iterator entry) {
    // Must come before the erase, which makes every iterator to this entry invalid, including the
    // one kept in the state.
    if (s_cache.hasSending && s_cache.sending == entry) s_cache.hasSending = false;
    s_cache.entries.erase(entry);
    AchievementCache_Write();
}

// Hands the head entry to the service (idle state).
void SendHead() {
    auto head = s_cache.entries.begin();
    const AchievementCacheEntry& entry = *head;
    switch (entry.kind) {
    case static_cast<uint32_t>(AchievementKind::Integer):
        s_cache.sending = head;
        s_cache.hasSending = true;
        // The state turns to Waiting before the post, because AchievementCache_Answer ignores an
        // answer in any other state. An answer given from inside the post call is therefore still
        // taken; the lock is recursive, so that call would not block itself.
        s_cache.sender = AchievementSender::Waiting;
        Platform_AchievementPost(entry.kind, entry.name.c_str(), static_cast<int32_t>(entry.value));
        break;
    case static_cast<uint32_t>(AchievementKind::Float):
    case static_cast<uint32_t>(AchievementKind::FloatAlt): {
        float value;
        // The record holds the float's bits in an integer, so they are copied rather than
        // converted: 0x3F800000 becomes 1.0, not 1065353216.
        std::memcpy(&value, &entry.value, sizeof value);
        s_cache.sending = head;
        s_cache.hasSending = true;
        s_cache.sender = AchievementSender::Waiting;
        Platform_AchievementPostFloat(entry.kind, entry.name.c_str(), value);
        break;
    }
    default:
        // A kind that cannot be posted is dropped, so it does not block the queue. The entry
        // reference is dead after this call.
        Remove(head);
        s_cache.countdown = ACHIEVEMENT_PAUSE_STEPS;
        s_cache.sender = AchievementSender::Pausing;
        break;
    }
}

// The cache file lives in the save area only. Before the game has named its area (the family's
// registration on the first pass runs before that) there is no file to read or write: a name
// taken against the current folder would be refused, or land outside the area.
bool HasSaveArea() {
    return !LoadSave_SavePrefix().empty();
}

} // namespace

const char* Platform_GetUserName() {
    return "player";
}

std::string AchievementCache_FileName() {
    return std::string(Platform_GetUserName()) + "achievementcache.dat";
}

void Achievements_SetEnabled(bool enabled) {
    s_cache.enabled = enabled;
}

bool Achievements_Enabled() {
    return s_cache.enabled;
}

void Platform_InitAchievements() {
    Achievements_SetEnabled(false);
}

void AchievementCache_Reset() {
    // Only memory is cleared: the file and the enabled flag stay. hasSending must fall together
    // with the entries, as its iterator dies with them.
    s_cache.entries.clear();
    s_cache.hasSending = false;
    s_cache.sender = AchievementSender::Idle;
    s_cache.countdown = 0;
}

void AchievementCache_Load() {
    // Loading into a queue that already has entries could add the same records twice, so it is
    // done only when empty.
    if (!s_cache.entries.empty() || Platform_GetUserName() == nullptr || !HasSaveArea()) return;
    int size = 0;
    auto* bytes = static_cast<uint8_t*>(LoadSave_ReadSaveFile(AchievementCache_FileName().c_str(), &size));
    if (bytes == nullptr) return;
    const size_t length = size > 0 ? static_cast<size_t>(size) : 0;
    bool added = false;
    for (size_t at = 0; at < length;) {
        if (length - at < 4) break;
        const uint32_t kind = ReadLittleEndian(bytes + at);
        const auto* name = reinterpret_cast<const char*>(bytes + at + 4);
        const void* end = std::memchr(name, 0, length - at - 4);
        // A record cut short ends the reading, and the whole records before it are kept. The
        // search stops at the end of the buffer, so a name without its terminator cannot run past
        // it.
        if (end == nullptr) break;
        const size_t nameLength = static_cast<const char*>(end) - name;
        const size_t valueAt = at + 4 + nameLength + 1;
        if (length - valueAt < 4) break;
        // Append stands first because || would skip it once added is true, and only the first
        // record would load.
        added = Append(kind, name, ReadLittleEndian(bytes + valueAt)) || added;
        at = valueAt + 4;
    }
    MEM_FREE(bytes);
    // One write leaves the file as a write after every addition would.
    if (added) AchievementCache_Write();
}

void AchievementCache_Add(uint32_t kind, const char* name, uint32_t value) {
    if (Append(kind, name, value)) AchievementCache_Write();
}

void AchievementCache_Write() {
    size_t total = 0;
    // Matches the bytes written below exactly, so the buffer is reserved once.
    for (const AchievementCacheEntry& entry : s_cache.entries) total += entry.name.size() + kRecordOverhead;
    if (Platform_GetUserName() == nullptr || total == 0 || !HasSaveArea()) return;
    std::vector<uint8_t> bytes;
    bytes.reserve(total);
    for (const AchievementCacheEntry& entry : s_cache.entries) {
        WriteLittleEndian(bytes, entry.kind);
        bytes.insert(bytes.end(), entry.name.begin(), entry.name.end());
        bytes.push_back(0);
        WriteLittleEndian(bytes, entry.value);
    }
    LoadSave_WriteSaveFile(AchievementCache_FileName().c_str(), bytes.data(), static_cast<int>(bytes.size()));
}

void AchievementCache_Tick() {
    if (!s_cache.enabled || s_cache.entries.empty()) return;
    std::lock_guard<std::recursive_mutex> lock(s_cacheLock);
    switch (s_cache.sender) {
    case AchievementSender::Idle:
        SendHead();
        break;
    case AchievementSender::Waiting:
        break;
    case AchievementSender::Sent:
        // The record leaves the queue and the file only after the answer, so one still waiting
        // when the program ends remains in the file.
        if (s_cache.hasSending) Remove(s_cache.sending);
        s_cache.sender = AchievementSender::Idle;
        break;
    case AchievementSender::Failed:
        s_cache.countdown = ACHIEVEMENT_PAUSE_STEPS;
        s_cache.sender = AchievementSender::Pausing;
        if (s_cache.hasSending) {
            // Splicing relinks the entry at the end without copying it, which gives the other
            // records their turn first. The write follows so that the file takes the new order.
            s_cache.entries.splice(s_cache.entries.end(), s_cache.entries, s_cache.sending);
            AchievementCache_Write();
            s_cache.hasSending = false;
        }
        break;
    case AchievementSender::Pausing:
        // The tick that finds zero only returns to Idle, and the next one sends. A countdown of 2
        // thus takes three ticks, with the post on the fourth.
        if (s_cache.countdown > 0)
            --s_cache.countdown;
        else
            s_cache.sender = AchievementSender::Idle;
        break;
    }
}

// Changes the state alone and leaves the list to the next tick. An answer that comes when nothing
// is waiting, or that is neither Sent nor Failed, is ignored.
void AchievementCache_Answer(AchievementSender answer) {
    std::lock_guard<std::recursive_mutex> lock(s_cacheLock);
    const bool isAnswer = answer == AchievementSender::Sent || answer == AchievementSender::Failed;
    if (isAnswer && s_cache.sender == AchievementSender::Waiting) s_cache.sender = answer;
}

// Gives the live list, not a copy, so later ticks and additions show through it.
const std::list<AchievementCacheEntry>& AchievementCache_Entries() {
    return s_cache.entries;
}

AchievementSender AchievementCache_SenderState() {
    return s_cache.sender;
}

int32_t AchievementCache_Countdown() {
    return s_cache.countdown;
}

bool Platform_AchievementPost(uint32_t, const char*, int32_t) {
    return false;
}

bool Platform_AchievementPostFloat(uint32_t, const char*, float) {
    return false;
}
