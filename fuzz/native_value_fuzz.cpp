// NativeToValue on host value trees built from the input: every kind code, odd lengths and counts,
// null pointers where a record may hold one, long texts, deep nesting and trees that loop.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "binding/binding_property.h"
#include "binding/native_value.h"
#include "binding/native_value_conversion.h"
#include "fuzz_check.h"
#include "record_conversions.h"
#include "serialization/nesting_limit.h"
#include "value_equivalence.h"

namespace {

using namespace Vorn;
using Vorn::Fuzz::Check;

constexpr size_t kNodeBudget = 4096;
constexpr size_t kBuildDepth = 1024;  // past the reader's limit, which is what is being tried
constexpr uint32_t kMaxChildren = 8;
constexpr size_t kLongTextLimit = 1 << 16;

// A host value tree and the storage of its arrays and texts, which the host owns.
class HostTree {
public:
    explicit HostTree(FuzzedDataProvider& input) : input_(input) {}

    void Build(NativeValue& out, size_t depth)
    {
        std::memset(static_cast<void*>(&out), 0, sizeof out);
        if (input_.remaining_bytes() == 0 || ++nodes_ > kNodeBudget) {
            return;
        }
        const uint8_t op = input_.ConsumeIntegral<uint8_t>() % 14;
        switch (op) {
            case 0:
                return;
            case 1:
                out.kind.Set(NativeKindBool);
                out.boolean = input_.ConsumeIntegral<uint8_t>();  // any byte, not only 0 and 1
                return;
            case 2:
            case 3:
            case 4:
                // Signed, unsigned and float share the eight bytes; a float gets every NaN.
                out.kind.Set(op);
                out.unsignedValue.Set(input_.ConsumeIntegral<uint64_t>());
                return;
            case 5:
            case 6:
                BuildText(out, op);
                return;
            case 7:
            case 8:
                BuildBlob(out, op);
                return;
            case 9:
            case 10:
                if (depth < kBuildDepth) {
                    BuildContainer(out, op == 10, depth);
                }
                return;
            case 11:
                out.kind.Set(input_.ConsumeIntegralInRange<uint32_t>(NativeKindStructure + 1, UINT32_MAX));
                out.unsignedValue.Set(input_.ConsumeIntegral<uint64_t>());
                return;
            case 12:
                BuildChain(out, depth);
                return;
            default:
                BuildOddContainer(out);
                return;
        }
    }

private:
    // A NUL-terminated text under a length word that may lie; or a null text.
    void BuildText(NativeValue& out, uint32_t kind)
    {
        out.kind.Set(kind);
        const uint8_t shape = input_.ConsumeIntegral<uint8_t>() % 4;
        if (shape == 0) {
            out.text.size.Set(input_.ConsumeIntegral<uint32_t>());
            return;
        }
        std::string text;
        if (shape == 1) {
            const size_t length = input_.ConsumeIntegralInRange<size_t>(0, kLongTextLimit);
            text.assign(length, static_cast<char>(input_.ConsumeIntegralInRange<uint8_t>(1, 255)));
        } else {
            text = input_.ConsumeRandomLengthString(256);  // may hold a NUL before its end
        }
        char* stored = Store(text.data(), text.size(), true);
        out.text.data.Set(stored);
        out.text.size.Set(shape == 3 ? input_.ConsumeIntegral<uint32_t>() : static_cast<uint32_t>(text.size()));
    }

    // Bytes and their count; or a null pointer under any count.
    void BuildBlob(NativeValue& out, uint32_t kind)
    {
        out.kind.Set(kind);
        if (input_.ConsumeBool()) {
            out.blob.size.Set(input_.ConsumeBool() ? 0 : input_.ConsumeIntegral<uint32_t>());
            return;
        }
        const std::string bytes = input_.ConsumeRandomLengthString(256);
        out.blob.data.Set(reinterpret_cast<uint8_t*>(Store(bytes.data(), bytes.size(), false)));
        out.blob.size.Set(static_cast<uint32_t>(bytes.size()));
    }

    void BuildContainer(NativeValue& out, bool structure, size_t depth)
    {
        const uint32_t count = input_.ConsumeIntegralInRange<uint32_t>(0, kMaxChildren);
        if (structure) {
            NativeField* fields = NewFields(count);
            SetStructure(out, fields, count);
            for (uint32_t i = 0; i < count; ++i) {
                // Names repeat often (a later field wins) and are now and then missing.
                const uint8_t nameShape = input_.ConsumeIntegral<uint8_t>();
                if (nameShape != 0) {
                    const std::string name = nameShape < 64 ? std::string(1, static_cast<char>('a' + nameShape % 4))
                                                            : input_.ConsumeRandomLengthString(32);
                    fields[i].name.Set(Store(name.data(), name.size(), true));
                }
                fields[i].nameOwned = input_.ConsumeIntegral<uint8_t>();
                Build(fields[i].value, depth + 1);
            }
        } else {
            NativeValue* elements = NewValues(count);
            SetCollection(out, elements, count);
            for (uint32_t i = 0; i < count; ++i) {
                Build(elements[i], depth + 1);
            }
        }
    }

    // Containers of one entry each, nested as deep as the input says, around one built value.
    void BuildChain(NativeValue& out, size_t depth)
    {
        const size_t links = input_.ConsumeIntegralInRange<size_t>(1, 2 * kMaxNestingDepth);
        const uint64_t shapes = input_.ConsumeIntegral<uint64_t>();
        NativeValue* at = &out;
        for (size_t link = 0; link < links && nodes_ < kNodeBudget; ++link, ++nodes_) {
            if ((shapes >> (link % 64)) & 1) {
                NativeField* field = NewFields(1);
                field->name.Set(Store("k", 1, true));
                SetStructure(*at, field, 1);
                at = &field->value;
            } else {
                NativeValue* element = NewValues(1);
                SetCollection(*at, element, 1);
                at = element;
            }
        }
        Build(*at, depth + links);
    }

    // A container the reader must refuse without reading its entries: a null array under a
    // count, a count past the most elements, or an entry that is its own container.
    void BuildOddContainer(NativeValue& out)
    {
        const bool structure = input_.ConsumeBool();
        const uint8_t shape = input_.ConsumeIntegral<uint8_t>() % 3;
        if (shape == 2 && !structure) {
            NativeValue* self = NewValues(1);
            SetCollection(*self, self, 1);
            SetCollection(out, self, 1);
            return;
        }
        const uint32_t count = shape == 0 ? input_.ConsumeIntegralInRange<uint32_t>(1, UINT32_MAX)
                                          : input_.ConsumeIntegralInRange<uint32_t>(
                                                static_cast<uint32_t>(BindingProperty::kMaxElements) + 1, UINT32_MAX);
        if (structure) {
            SetStructure(out, shape == 0 ? nullptr : NewFields(1), count);
        } else {
            SetCollection(out, shape == 0 ? nullptr : NewValues(1), count);
        }
    }

    static void SetCollection(NativeValue& out, NativeValue* elements, uint32_t count)
    {
        out.kind.Set(NativeKindCollection);
        out.collection.data.Set(elements);
        out.collection.size.Set(count);
    }

    static void SetStructure(NativeValue& out, NativeField* fields, uint32_t count)
    {
        out.kind.Set(NativeKindStructure);
        out.structure.data.Set(fields);
        out.structure.size.Set(count);
    }

    char* Store(const char* bytes, size_t size, bool terminate)
    {
        auto& stored = bytes_.emplace_back(std::make_unique<char[]>(size + (terminate ? 1 : 0)));
        std::memcpy(stored.get(), bytes, size);
        return stored.get();
    }

    NativeValue* NewValues(uint32_t count)
    {
        auto& stored = values_.emplace_back(std::make_unique<NativeValue[]>(count));
        std::memset(static_cast<void*>(stored.get()), 0, sizeof(NativeValue) * count);
        return stored.get();
    }

    NativeField* NewFields(uint32_t count)
    {
        auto& stored = fields_.emplace_back(std::make_unique<NativeField[]>(count));
        std::memset(static_cast<void*>(stored.get()), 0, sizeof(NativeField) * count);
        return stored.get();
    }

    FuzzedDataProvider& input_;
    size_t nodes_ = 0;
    std::vector<std::unique_ptr<char[]>> bytes_;
    std::vector<std::unique_ptr<NativeValue[]>> values_;
    std::vector<std::unique_ptr<NativeField[]>> fields_;
};

// What the plugin builds from a value reads back as that value.
void CheckWrittenBack(const BindingProperty& value)
{
    NativeValue written{};
    Check(ValueToNative(nullptr, &written, value, nullptr), "a value read from the host converts back");
    NativeStatus status{};
    BindingProperty again;
    Check(NativeToValue(&status, again, written, kNativeValueName), "a value the plugin built reads back");
    Check(Fuzz::SameValue(again, value), "a value the plugin built reads back unchanged");
    FreeNativeValue(&written);
    FreeNativeStatus(&status);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    HostTree tree(input);
    NativeValue root;
    tree.Build(root, 0);

    NativeStatus status{};
    BindingProperty value;
    const bool read = NativeToValue(&status, value, root, kNativeValueName);
    const char* error = status.error.Get();
    if (read) {
        Check(error == nullptr, "a value read without failure has no error");
        CheckWrittenBack(value);
        Fuzz::ConvertIntoRecords(value);
    } else {
        Check(error != nullptr && std::strncmp(error, "Couldn't assign value to '<value>'", 34) == 0,
              "a refused value says why");
        Check(status.value.kind.Get() == NativeKindEmpty, "a refused value leaves an empty status value");
    }
    FreeNativeStatus(&status);
    return 0;
}
