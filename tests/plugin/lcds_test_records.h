// Test records for LCDS calls: an enum, a leaf record with a server class, a record without one
// that nests the leaf, and a record with a class that holds the leaf alone, in a vector and in a
// map; registered in dependency order by a module that exposes its class tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "binding/binding_converters.h"
#include "binding/binding_property.h"
#include "binding/binding_type_registry.h"
#include "binding/field_registration.h"
#include "binding/maybe_type.h"
#include "binding/static_type_info.h"
#include "plugin/app_module.h"
#include "plugin/lcds_invocation.h"

namespace Vorn::Testing {

enum class Shade : int32_t {
    Light = 0,
    Dark = 1,
};

struct Leaf {
    std::string text;
    Shade shade = Shade::Light;
};

// Registered without a server class.
struct Plain {
    uint64_t id = 0;
    Leaf leaf;
};

struct Branch {
    uint64_t id = 0;
    std::string name;
    Shade shade = Shade::Light;
    Leaf leaf;
    std::vector<Leaf> leaves;
    BindingProperty leavesByName;  // registered as a map of Leaf
    Plain plain;
    std::vector<uint64_t> numbers;
};

// Never registered.
struct Stray {
    uint64_t id = 0;
};

// Registered with a member whose converter throws both ways.
struct Thorn {
    uint64_t id = 0;
};

class ThrowingConverter final : public BindingConverter<> {
public:
    void FromProperty(BindingResult&, void*, const BindingProperty&, const char*, const BindingTypeRecord*,
                      const BindingTypeRegistry*, uintptr_t) const override
    {
        throw std::runtime_error("thorn read");
    }
    void ToProperty(BindingResult&, const void*, const BindingTypeRecord*, const BindingTypeRegistry*) const override
    {
        throw std::runtime_error("thorn written");
    }
    void WriteProperty(BindingResult&, BindingProperty&, const void*, const BindingTypeRecord*,
                       const BindingTypeRegistry*) const override
    {
        throw std::runtime_error("thorn written");
    }
};

}  // namespace Vorn::Testing

#define VORN_LCDS_TEST_STATIC_TYPE(id, ...)                \
    template <>                                            \
    struct Vorn::StaticTypeTraits<__VA_ARGS__> {           \
        static constexpr uint32_t kId = id;                \
        static constexpr const char* kName = #__VA_ARGS__; \
    }

VORN_LCDS_TEST_STATIC_TYPE(0x7C1D0001, Vorn::Testing::Shade);
VORN_LCDS_TEST_STATIC_TYPE(0x7C1D0002, Vorn::Testing::Leaf);
VORN_LCDS_TEST_STATIC_TYPE(0x7C1D0003, Vorn::Testing::Plain);
VORN_LCDS_TEST_STATIC_TYPE(0x7C1D0004, Vorn::Testing::Branch);
VORN_LCDS_TEST_STATIC_TYPE(0x7C1D0005, Vorn::Testing::Stray);
VORN_LCDS_TEST_STATIC_TYPE(0x7C1D0006, std::vector<Vorn::Testing::Leaf>);
VORN_LCDS_TEST_STATIC_TYPE(0x7C1D0007, Vorn::MaybeType<Vorn::Failure, Vorn::Testing::Leaf>);
VORN_LCDS_TEST_STATIC_TYPE(0x7C1D0008, Vorn::MaybeType<Vorn::Failure, Vorn::Testing::Branch>);
VORN_LCDS_TEST_STATIC_TYPE(0x7C1D0009, Vorn::MaybeType<Vorn::Failure, std::vector<Vorn::Testing::Leaf>>);
VORN_LCDS_TEST_STATIC_TYPE(0x7C1D000A, Vorn::Testing::Thorn);
VORN_LCDS_TEST_STATIC_TYPE(0x7C1D000B, Vorn::MaybeType<Vorn::Failure, Vorn::Testing::Thorn>);

namespace Vorn::Testing {

inline constexpr char kLeafClass[] = "com.test.dto.Leaf";
inline constexpr char kBranchClass[] = "com.test.dto.Branch";
inline constexpr char kShadeClass[] = "com.test.dto.Shade";

// Registers the test records in its registration hook; the class tables are open to tests.
class LcdsTestModule : public AppModule {
public:
    void RegisterApi() override { RegisterTestRecords(); }

    void RegisterTestRecords()
    {
        BindingTypeRegistry& registry = *GetTypeRegistry();
        registry.RegisterType<Shade>("TestLcdsShade").AddEnumValue("LIGHT", 0).AddEnumValue("DARK", 1);
        // An enum's name in the table must still never mark its values.
        lcdsClassNamesByTypeName_["TestLcdsShade"] = kShadeClass;
        RegisterLcdsType<Leaf>(kLeafClass, "TestLcdsLeaf")
            .Field<std::string>("text", offsetof(Leaf, text))
            .Field<Shade>("shade", offsetof(Leaf, shade));
        registry.RegisterType<Plain>("TestLcdsPlain")
            .Field<uint64_t>("id", offsetof(Plain, id))
            .Field<Leaf>("leaf", offsetof(Plain, leaf));
        const BindingTypeRef leafMap{BindingTypeCode::Map, BindingTypeCode::Struct,
                                     registry.FindTypeByName("TestLcdsLeaf")};
        RegisterLcdsType<Branch>(kBranchClass, "TestLcdsBranch")
            .Field<uint64_t>("id", offsetof(Branch, id))
            .Field<std::string>("name", offsetof(Branch, name))
            .Field<Shade>("shade", offsetof(Branch, shade))
            .Field<Leaf>("leaf", offsetof(Branch, leaf))
            .Field<std::vector<Leaf>>("leaves", offsetof(Branch, leaves))
            .AddField("leavesByName", "", offsetof(Branch, leavesByName), StaticTypeId<BindingProperty>(), leafMap,
                      nullptr, 0, std::make_unique<BindingConverter<BindingProperty>>(), false)
            .Field<Plain>("plain", offsetof(Branch, plain))
            .Field<std::vector<uint64_t>>("numbers", offsetof(Branch, numbers));
        RegisterLcdsType<Thorn>("com.test.dto.Thorn", "TestLcdsThorn")
            .AddField("id", "", offsetof(Thorn, id), StaticTypeId<uint64_t>(),
                      {BindingTypeCode::UInt64, BindingTypeCode::None, nullptr}, nullptr, 0,
                      std::make_unique<ThrowingConverter>(), false);
    }

    const std::unordered_map<std::string, std::string>& ClassesByName() const { return lcdsClassNamesByTypeName_; }
    const std::unordered_map<uint32_t, std::string>& ClassesById() const { return lcdsClassNamesByTypeId_; }
};

// A branch with every member set: two leaves in the vector and two in the map.
inline Branch MakeBranch()
{
    Branch branch;
    branch.id = 7;
    branch.name = "oak";
    branch.shade = Shade::Dark;
    branch.leaf = {"top", Shade::Dark};
    branch.leaves = {{"a", Shade::Light}, {"b", Shade::Dark}};
    branch.leavesByName["x"]["text"].SetString("mx");
    branch.leavesByName["y"]["text"].SetString("my");
    branch.plain.id = 3;
    branch.plain.leaf = {"inner", Shade::Light};
    branch.numbers = {1, 2};
    return branch;
}

}  // namespace Vorn::Testing
