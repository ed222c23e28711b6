// Every record shared with the plugin host: plain structs and function pointers of fixed layout.
// The host side includes this header too, so nothing here may depend on the rest of the plugin.
#ifndef VORN_RECORDS_HOST_RECORDS_H
#define VORN_RECORDS_HOST_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Vorn {

// Fields wider than a byte inside packed records are stored as bytes and read and written only
// through these memcpy accessors, so no code ever forms a misaligned pointer or reference.
// The wrapper has alignment 1, which also keeps the records' packing independent of the compiler.
template <class T>
struct Packed {
    unsigned char bytes[sizeof(T)];

    T Get() const
    {
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    void Set(T value) { std::memcpy(bytes, &value, sizeof(T)); }
};

inline constexpr size_t kPtr = sizeof(void*);

// The one symbol the host resolves in the plugin.
inline constexpr char kPluginLoadFunctionName[] = "load_yev_leagues";

// How the plugin marks that symbol as its export: a DLL export on Windows, the one visible symbol
// of the Linux shared object.
#ifdef _WIN32
#define YEV_PLUGIN_EXPORT __declspec(dllexport)
#else
#define YEV_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

// ---------------------------------------------------------------------------------------------
// Values

// Kinds of a NativeValue. Borrowed texts and blobs are never freed by the receiver; owned ones,
// collections and structures own every buffer they point to.
enum NativeKind : uint32_t {
    NativeKindEmpty = 0,
    NativeKindBool = 1,
    NativeKindSigned = 2,
    NativeKindUnsigned = 3,
    NativeKindFloat = 4,
    NativeKindBorrowedString = 5,
    NativeKindOwnedString = 6,
    NativeKindBorrowedBlob = 7,
    NativeKindOwnedBlob = 8,
    NativeKindCollection = 9,
    NativeKindStructure = 10,
};

struct NativeValue;
struct NativeField;

#pragma pack(push, 1)

// A pointer and its element count (bytes for texts and blobs, without the NUL for texts).
template <class E>
struct NativeSpan {
    Packed<E*> data;
    Packed<uint32_t> size;
};

struct NativeValue {
    Packed<uint32_t> kind;  // NativeKind
    union {
        uint8_t boolean;
        Packed<int64_t> signedValue;
        Packed<uint64_t> unsignedValue;
        Packed<double> floatValue;
        NativeSpan<char> text;               // kinds 5 and 6
        NativeSpan<uint8_t> blob;            // kinds 7 and 8
        NativeSpan<NativeValue> collection;  // kind 9
        NativeSpan<NativeField> structure;   // kind 10
    };
};

struct NativeField {
    Packed<char*> name;
    NativeValue value;
    uint8_t nameOwned;
};

// The result of a conversion on the host side; a HostReply begins with one.
struct NativeStatus {
    NativeValue value;
    Packed<char*> error;  // null when there is no error
    uint8_t errorOwned;
};

struct HostArgument {
    Packed<const char*> name;  // null for a positional argument
    NativeValue value;
};

#pragma pack(pop)

// ---------------------------------------------------------------------------------------------
// Registration tables

#pragma pack(push, 1)

struct NativeArgumentInfo {
    Packed<NativeArgumentInfo*> next;
    Packed<const char*> name;
    Packed<const char*> description;
    Packed<uint32_t> kind;
    Packed<uint32_t> elementKind;
    Packed<const char*> typeName;
    uint8_t optional;
};

struct NativeFunctionInfo {
    Packed<NativeFunctionInfo*> next;
    Packed<void*> reserved;     // always 0
    Packed<void*> hostContext;  // 0 here; the API layer's copy carries its HostContext
    Packed<const char*> name;
    Packed<const char*> nameSpace;
    Packed<NativeArgumentInfo*> arguments;
    Packed<uint32_t> argumentCount;
    Packed<uint32_t> returnKind;
    Packed<uint32_t> returnElementKind;
    Packed<const char*> returnTypeName;
    Packed<const char*> description;
    Packed<const char*> help;
    uint8_t threadSafe;
    Packed<const char*> asyncTypeName;
    Packed<const char* const*> tags;
    Packed<uint32_t> tagCount;
};

struct NativeFieldInfo {
    Packed<NativeFieldInfo*> next;
    Packed<const char*> name;
    Packed<const char*> description;
    Packed<uint32_t> offset;  // the member's byte offset in the native record
    Packed<uint32_t> kind;
    Packed<uint32_t> elementKind;
    Packed<const char*> typeName;
    uint8_t flags;
};

struct NativeEnumValueInfo {
    Packed<NativeEnumValueInfo*> next;
    Packed<const char*> name;
    Packed<const char*> description;
    Packed<int32_t> value;
};

struct NativeTypeInfo {
    Packed<NativeTypeInfo*> next;
    Packed<const char*> name;
    Packed<const char*> nameSpace;
    Packed<uint32_t> size;  // the native record's size in bytes
    Packed<const char*> description;
    Packed<const char* const*> tags;
    Packed<uint32_t> tagCount;
    Packed<NativeFieldInfo*> fields;          // set when the type has fields
    Packed<NativeEnumValueInfo*> enumValues;  // set otherwise
    Packed<uint32_t> count;                   // fields or enumerators
};

struct NativeEventInfo {
    Packed<NativeEventInfo*> next;
    Packed<const char*> name;
    Packed<const char*> nameSpace;
    Packed<const char*> payloadTypeName;
    Packed<const char*> description;
    Packed<const char* const*> tags;
    Packed<uint32_t> tagCount;
};

struct NativeApiTables {
    Packed<NativeFunctionInfo*> functions;
    Packed<uint32_t> functionCount;
    Packed<NativeTypeInfo*> types;
    Packed<uint32_t> typeCount;
    Packed<NativeEventInfo*> events;
    Packed<uint32_t> eventCount;
};

#pragma pack(pop)

// ---------------------------------------------------------------------------------------------
// Requests and replies on the host's local API

struct HostReply;
struct HostRequest;

// The request callback of one endpoint (and the host's Request entry after its table pointer).
using HostRequestCallback = void (*)(HostReply* reply, const HostRequest* request);
// Reads up to *size bytes of a streamed body into buffer; *size becomes the count read and
// *more tells whether data follows. False on a read failure.
using HostStreamReadCallback = bool (*)(void* streamContext, char* buffer, uint32_t* size, bool* more);
using HostStreamDeleteCallback = void (*)(void* streamContext);
using HostReplyRelease = void (*)(HostReply* reply);

#pragma pack(push, 1)

struct HostHeader {
    Packed<const char*> name;
    Packed<const char*> value;
};

struct HostRequest {
    Packed<uint32_t> method;  // HTTP method code
    Packed<const char*> url;  // path, optionally '?' and a query; never null
    Packed<const HostArgument*> arguments;
    Packed<uint32_t> argumentCount;
    Packed<void*> context;  // the function's HostContext from the host; 0 in the plugin's requests
    Packed<const HostHeader*> headers;
    Packed<uint32_t> headerCount;
    Packed<const char*> contentType;
    Packed<const void*> body;
    Packed<uint32_t> bodySize;
    Packed<uint32_t> userWord;
    Packed<const char*> methodText;  // for method 8 only
};

struct HostReply {
    NativeStatus result;  // value, error text, error-owned byte
    uint8_t responseFlag;
    Packed<uint32_t> responseMode;
    Packed<uint32_t> status;
    Packed<const char*> headText;
    Packed<HostHeader*> headers;
    Packed<uint32_t> headerCount;
    Packed<HostStreamReadCallback> streamRead;
    Packed<HostStreamDeleteCallback> streamDelete;
    Packed<uint64_t> streamSize;
    Packed<void*> streamContext;
    Packed<HostReplyRelease> release;  // frees what the filler put into the reply, or null
};

#pragma pack(pop)

// ---------------------------------------------------------------------------------------------
// Registration record

#pragma pack(push, 1)

struct ArgumentLocationEntry {
    Packed<ArgumentLocationEntry*> next;
    Packed<uint32_t> location;
};

struct HostTextListEntry {
    Packed<HostTextListEntry*> next;
    Packed<const char* const*> texts;
    Packed<uint32_t> count;
};

// One endpoint. The embedded function entry's next link points to the next HttpFunctionInfo.
struct HttpFunctionInfo {
    NativeFunctionInfo function;
    Packed<HostRequestCallback> requestCallback;
    Packed<ArgumentLocationEntry*> argumentLocations;
    Packed<const char*> path;  // the route template
    Packed<uint32_t> method;
    uint8_t flag;
    Packed<HostTextListEntry*> textLists;
    Packed<uint32_t> textListCount;
    Packed<const char*> methodText;
};

struct HostRegistrationRecord {
    Packed<HttpFunctionInfo*> functions;
    Packed<uint32_t> functionCount;
    Packed<NativeTypeInfo*> types;
    Packed<uint32_t> typeCount;
    Packed<NativeEventInfo*> events;
    Packed<uint32_t> eventCount;
};

#pragma pack(pop)

// The function entry is the first member, so its link converts back to the enclosing record.
inline HttpFunctionInfo* NextHttpFunction(const HttpFunctionInfo* info)
{
    return reinterpret_cast<HttpFunctionInfo*>(info->function.next.Get());
}

// ---------------------------------------------------------------------------------------------
// Events, host functions, plugin entry

struct HostEvent {
    const char* name;
    NativeValue value;
    uint32_t flags;
    void* context;
};

using HostEventFunction = void (*)(const HostEvent* event);
using HostJobFunction = void (*)(void* context);

// Every host function gets the table itself first; no result is ever read.
struct HostFunctionTable {
    void (*Request)(const HostFunctionTable* table, HostReply* reply, const HostRequest* request);
    void (*Function1)(const HostFunctionTable* table, uint32_t first, uint32_t second);
    void (*SendEvent)(const HostFunctionTable* table, const HostEvent* event);
    void (*Subscribe)(const HostFunctionTable* table, const char* eventName, uint32_t pluginHandle,
                      HostEventFunction callback, void* context, uint32_t flag);
    void (*Unsubscribe)(const HostFunctionTable* table, const char* eventName, uint32_t pluginHandle);
    void (*ScheduleJob)(const HostFunctionTable* table, const char* name, HostJobFunction callback, void* context,
                        double delaySeconds, uint32_t flag);
    void (*Yield)(const HostFunctionTable* table);
    void (*BeginWait)(const HostFunctionTable* table, const char* label, uint32_t zero);
    void (*EndWait)(const HostFunctionTable* table);
    void (*Log)(const HostFunctionTable* table, int32_t level, const char* message);
};

struct HostApi {
    HostFunctionTable* functions;
    uint32_t pluginHandle;
};

// Filled by the plugin's statistics callback.
struct MemoryStatisticsRecord {
    uint64_t peakBytesInUse;
    uint64_t blocksInUseAtPeak;
    uint64_t bytesAllocated;
    uint64_t allocations;
    uint64_t bytesFreed;
    uint64_t frees;
    uint32_t reserved1;  // 0
    uint32_t reserved2;  // 0
};

struct PluginCallbacks {
    bool (*Start)(void* plugin, HostApi* host);
    void (*Shutdown)(void* plugin);
    void (*GetMemoryCounters)(void* plugin, MemoryStatisticsRecord* record);
};

// Words 0..2 carry the core's version in and the plugin's version out; the rest are written by
// the plugin after a successful load and stay valid until Shutdown returns.
struct PluginInitRecord {
    uint32_t major;
    uint32_t minor;
    uint32_t patch;
    PluginCallbacks* callbacks;
    void* plugin;
    const char* shortName;
    HostRegistrationRecord* registration;
};

using PluginLoadFunction = void* (*)(PluginInitRecord* record);

// ---------------------------------------------------------------------------------------------
// Layout checks: the expressions give the original host's numbers on a 32-bit target.

namespace HostRecordLayout {
inline constexpr size_t kValue = 4 + (kPtr + 4 > 8 ? kPtr + 4 : 8);  // NativeValue size
inline constexpr size_t kFunction = 11 * kPtr + 17;                  // NativeFunctionInfo size
inline constexpr size_t AlignUp(size_t n, size_t a)
{
    return (n + a - 1) / a * a;
}
}  // namespace HostRecordLayout

static_assert(sizeof(bool) == 1 && sizeof(double) == 8, "one-byte bool and 8-byte double");

static_assert(sizeof(NativeValue) == HostRecordLayout::kValue);
static_assert(offsetof(NativeValue, kind) == 0);
static_assert(offsetof(NativeValue, boolean) == 4);
static_assert(offsetof(NativeValue, signedValue) == 4);
static_assert(offsetof(NativeValue, floatValue) == 4);
static_assert(offsetof(NativeValue, text.data) == 4);
static_assert(offsetof(NativeValue, text.size) == 4 + kPtr);
static_assert(offsetof(NativeValue, collection.size) == 4 + kPtr);
static_assert(kPtr != 4 || sizeof(NativeValue) == 12);

static_assert(sizeof(NativeField) == kPtr + HostRecordLayout::kValue + 1);
static_assert(offsetof(NativeField, value) == kPtr);
static_assert(offsetof(NativeField, nameOwned) == kPtr + HostRecordLayout::kValue);
static_assert(kPtr != 4 || sizeof(NativeField) == 17);

static_assert(sizeof(NativeStatus) == HostRecordLayout::kValue + kPtr + 1);
static_assert(offsetof(NativeStatus, error) == HostRecordLayout::kValue);
static_assert(offsetof(NativeStatus, errorOwned) == HostRecordLayout::kValue + kPtr);
static_assert(kPtr != 4 || sizeof(NativeStatus) == 17);

static_assert(sizeof(HostArgument) == kPtr + HostRecordLayout::kValue);
static_assert(offsetof(HostArgument, value) == kPtr);
static_assert(kPtr != 4 || sizeof(HostArgument) == 16);

static_assert(sizeof(NativeArgumentInfo) == 4 * kPtr + 9);
static_assert(offsetof(NativeArgumentInfo, kind) == 3 * kPtr);
static_assert(offsetof(NativeArgumentInfo, elementKind) == 3 * kPtr + 4);
static_assert(offsetof(NativeArgumentInfo, typeName) == 3 * kPtr + 8);
static_assert(offsetof(NativeArgumentInfo, optional) == 4 * kPtr + 8);
static_assert(kPtr != 4 || sizeof(NativeArgumentInfo) == 25);

static_assert(sizeof(NativeFunctionInfo) == HostRecordLayout::kFunction);
static_assert(offsetof(NativeFunctionInfo, hostContext) == 2 * kPtr);
static_assert(offsetof(NativeFunctionInfo, name) == 3 * kPtr);
static_assert(offsetof(NativeFunctionInfo, nameSpace) == 4 * kPtr);
static_assert(offsetof(NativeFunctionInfo, arguments) == 5 * kPtr);
static_assert(offsetof(NativeFunctionInfo, argumentCount) == 6 * kPtr);
static_assert(offsetof(NativeFunctionInfo, returnKind) == 6 * kPtr + 4);
static_assert(offsetof(NativeFunctionInfo, returnElementKind) == 6 * kPtr + 8);
static_assert(offsetof(NativeFunctionInfo, returnTypeName) == 6 * kPtr + 12);
static_assert(offsetof(NativeFunctionInfo, description) == 7 * kPtr + 12);
static_assert(offsetof(NativeFunctionInfo, help) == 8 * kPtr + 12);
static_assert(offsetof(NativeFunctionInfo, threadSafe) == 9 * kPtr + 12);
static_assert(offsetof(NativeFunctionInfo, asyncTypeName) == 9 * kPtr + 13);
static_assert(offsetof(NativeFunctionInfo, tags) == 10 * kPtr + 13);
static_assert(offsetof(NativeFunctionInfo, tagCount) == 11 * kPtr + 13);
static_assert(kPtr != 4 || sizeof(NativeFunctionInfo) == 61);

static_assert(sizeof(NativeFieldInfo) == 4 * kPtr + 13);
static_assert(offsetof(NativeFieldInfo, offset) == 3 * kPtr);
static_assert(offsetof(NativeFieldInfo, kind) == 3 * kPtr + 4);
static_assert(offsetof(NativeFieldInfo, elementKind) == 3 * kPtr + 8);
static_assert(offsetof(NativeFieldInfo, typeName) == 3 * kPtr + 12);
static_assert(offsetof(NativeFieldInfo, flags) == 4 * kPtr + 12);
static_assert(kPtr != 4 || sizeof(NativeFieldInfo) == 29);

static_assert(sizeof(NativeEnumValueInfo) == 3 * kPtr + 4);
static_assert(offsetof(NativeEnumValueInfo, value) == 3 * kPtr);
static_assert(kPtr != 4 || sizeof(NativeEnumValueInfo) == 16);

static_assert(sizeof(NativeTypeInfo) == 7 * kPtr + 12);
static_assert(offsetof(NativeTypeInfo, size) == 3 * kPtr);
static_assert(offsetof(NativeTypeInfo, description) == 3 * kPtr + 4);
static_assert(offsetof(NativeTypeInfo, tags) == 4 * kPtr + 4);
static_assert(offsetof(NativeTypeInfo, tagCount) == 5 * kPtr + 4);
static_assert(offsetof(NativeTypeInfo, fields) == 5 * kPtr + 8);
static_assert(offsetof(NativeTypeInfo, enumValues) == 6 * kPtr + 8);
static_assert(offsetof(NativeTypeInfo, count) == 7 * kPtr + 8);
static_assert(kPtr != 4 || sizeof(NativeTypeInfo) == 40);

static_assert(sizeof(NativeEventInfo) == 6 * kPtr + 4);
static_assert(offsetof(NativeEventInfo, payloadTypeName) == 3 * kPtr);
static_assert(offsetof(NativeEventInfo, tagCount) == 6 * kPtr);
static_assert(kPtr != 4 || sizeof(NativeEventInfo) == 28);

static_assert(sizeof(NativeApiTables) == 3 * kPtr + 12);
static_assert(offsetof(NativeApiTables, types) == kPtr + 4);
static_assert(offsetof(NativeApiTables, eventCount) == 3 * kPtr + 8);
static_assert(kPtr != 4 || sizeof(NativeApiTables) == 24);

static_assert(sizeof(HostHeader) == 2 * kPtr);
static_assert(kPtr != 4 || sizeof(HostHeader) == 8);

static_assert(sizeof(HostRequest) == 7 * kPtr + 20);
static_assert(offsetof(HostRequest, url) == 4);
static_assert(offsetof(HostRequest, arguments) == kPtr + 4);
static_assert(offsetof(HostRequest, argumentCount) == 2 * kPtr + 4);
static_assert(offsetof(HostRequest, context) == 2 * kPtr + 8);
static_assert(offsetof(HostRequest, headers) == 3 * kPtr + 8);
static_assert(offsetof(HostRequest, headerCount) == 4 * kPtr + 8);
static_assert(offsetof(HostRequest, contentType) == 4 * kPtr + 12);
static_assert(offsetof(HostRequest, body) == 5 * kPtr + 12);
static_assert(offsetof(HostRequest, bodySize) == 6 * kPtr + 12);
static_assert(offsetof(HostRequest, userWord) == 6 * kPtr + 16);
static_assert(offsetof(HostRequest, methodText) == 6 * kPtr + 20);
static_assert(kPtr != 4 || sizeof(HostRequest) == 48);

namespace HostRecordLayout {
inline constexpr size_t kStatus = kValue + kPtr + 1;  // the NativeStatus at the head of a reply
}
static_assert(offsetof(HostReply, result) == 0);
static_assert(offsetof(HostReply, responseFlag) == HostRecordLayout::kStatus);
static_assert(offsetof(HostReply, responseMode) == HostRecordLayout::kStatus + 1);
static_assert(offsetof(HostReply, status) == HostRecordLayout::kStatus + 5);
static_assert(offsetof(HostReply, headText) == HostRecordLayout::kStatus + 9);
static_assert(offsetof(HostReply, headers) == HostRecordLayout::kStatus + kPtr + 9);
static_assert(offsetof(HostReply, headerCount) == HostRecordLayout::kStatus + 2 * kPtr + 9);
static_assert(offsetof(HostReply, streamRead) == HostRecordLayout::kStatus + 2 * kPtr + 13);
static_assert(offsetof(HostReply, streamDelete) == HostRecordLayout::kStatus + 3 * kPtr + 13);
static_assert(offsetof(HostReply, streamSize) == HostRecordLayout::kStatus + 4 * kPtr + 13);
static_assert(offsetof(HostReply, streamContext) == HostRecordLayout::kStatus + 4 * kPtr + 21);
static_assert(offsetof(HostReply, release) == HostRecordLayout::kStatus + 5 * kPtr + 21);
static_assert(sizeof(HostReply) == HostRecordLayout::kStatus + 6 * kPtr + 21);
static_assert(kPtr != 4 ||
              (offsetof(HostReply, status) == 22 && offsetof(HostReply, release) == 58 && sizeof(HostReply) == 62));

static_assert(sizeof(ArgumentLocationEntry) == kPtr + 4);
static_assert(kPtr != 4 || sizeof(ArgumentLocationEntry) == 8);
static_assert(sizeof(HostTextListEntry) == 2 * kPtr + 4);
static_assert(kPtr != 4 || sizeof(HostTextListEntry) == 12);

static_assert(offsetof(HttpFunctionInfo, function) == 0);
static_assert(offsetof(HttpFunctionInfo, requestCallback) == HostRecordLayout::kFunction);
static_assert(offsetof(HttpFunctionInfo, argumentLocations) == HostRecordLayout::kFunction + kPtr);
static_assert(offsetof(HttpFunctionInfo, path) == HostRecordLayout::kFunction + 2 * kPtr);
static_assert(offsetof(HttpFunctionInfo, method) == HostRecordLayout::kFunction + 3 * kPtr);
static_assert(offsetof(HttpFunctionInfo, flag) == HostRecordLayout::kFunction + 3 * kPtr + 4);
static_assert(offsetof(HttpFunctionInfo, textLists) == HostRecordLayout::kFunction + 3 * kPtr + 5);
static_assert(offsetof(HttpFunctionInfo, textListCount) == HostRecordLayout::kFunction + 4 * kPtr + 5);
static_assert(offsetof(HttpFunctionInfo, methodText) == HostRecordLayout::kFunction + 4 * kPtr + 9);
static_assert(sizeof(HttpFunctionInfo) == HostRecordLayout::kFunction + 5 * kPtr + 9);
static_assert(kPtr != 4 ||
              (offsetof(HttpFunctionInfo, requestCallback) == 61 && offsetof(HttpFunctionInfo, path) == 69 &&
               offsetof(HttpFunctionInfo, method) == 73 && sizeof(HttpFunctionInfo) == 90));

static_assert(sizeof(HostRegistrationRecord) == 3 * kPtr + 12);
static_assert(offsetof(HostRegistrationRecord, functionCount) == kPtr);
static_assert(offsetof(HostRegistrationRecord, types) == kPtr + 4);
static_assert(offsetof(HostRegistrationRecord, typeCount) == 2 * kPtr + 4);
static_assert(offsetof(HostRegistrationRecord, events) == 2 * kPtr + 8);
static_assert(offsetof(HostRegistrationRecord, eventCount) == 3 * kPtr + 8);
static_assert(kPtr != 4 || sizeof(HostRegistrationRecord) == 24);

static_assert(offsetof(HostEvent, name) == 0);
static_assert(offsetof(HostEvent, value) == kPtr);
static_assert(offsetof(HostEvent, flags) == kPtr + HostRecordLayout::kValue);
static_assert(offsetof(HostEvent, context) == HostRecordLayout::AlignUp(kPtr + HostRecordLayout::kValue + 4, kPtr));
static_assert(sizeof(HostEvent) == offsetof(HostEvent, context) + kPtr);
static_assert(kPtr != 4 ||
              (offsetof(HostEvent, flags) == 16 && offsetof(HostEvent, context) == 20 && sizeof(HostEvent) == 24));

static_assert(sizeof(HostFunctionTable) == 10 * kPtr);
static_assert(offsetof(HostFunctionTable, Yield) == 6 * kPtr);
static_assert(offsetof(HostFunctionTable, Log) == 9 * kPtr);

static_assert(offsetof(HostApi, pluginHandle) == kPtr);
static_assert(sizeof(HostApi) == 2 * kPtr);
static_assert(kPtr != 4 || sizeof(HostApi) == 8);

static_assert(sizeof(PluginCallbacks) == 3 * kPtr);
static_assert(offsetof(PluginCallbacks, GetMemoryCounters) == 2 * kPtr);
static_assert(kPtr != 4 || sizeof(PluginCallbacks) == 12);

static_assert(sizeof(MemoryStatisticsRecord) == 56);
static_assert(offsetof(MemoryStatisticsRecord, frees) == 40);
static_assert(offsetof(MemoryStatisticsRecord, reserved1) == 48);
static_assert(offsetof(MemoryStatisticsRecord, reserved2) == 52);

static_assert(offsetof(PluginInitRecord, patch) == 8);
static_assert(offsetof(PluginInitRecord, callbacks) == HostRecordLayout::AlignUp(12, kPtr));
static_assert(offsetof(PluginInitRecord, plugin) == HostRecordLayout::AlignUp(12, kPtr) + kPtr);
static_assert(offsetof(PluginInitRecord, shortName) == HostRecordLayout::AlignUp(12, kPtr) + 2 * kPtr);
static_assert(offsetof(PluginInitRecord, registration) == HostRecordLayout::AlignUp(12, kPtr) + 3 * kPtr);
static_assert(sizeof(PluginInitRecord) == HostRecordLayout::AlignUp(12, kPtr) + 4 * kPtr);
static_assert(kPtr != 4 || (offsetof(PluginInitRecord, callbacks) == 12 &&
                            offsetof(PluginInitRecord, registration) == 24 && sizeof(PluginInitRecord) == 28));

}  // namespace Vorn

#endif  // VORN_RECORDS_HOST_RECORDS_H
